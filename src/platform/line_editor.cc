#include "platform/line_editor.h"

#include <cstring>

#include "text/decimal.h"

namespace {

void put(EditorOutput& out, const char* bytes, size_t length) {
  if (length > sizeof out.bytes - out.length) length = sizeof out.bytes - out.length;
  std::memcpy(out.bytes + out.length, bytes, length);
  out.length += length;
}

void put(EditorOutput& out, const char* text) { put(out, text, std::strlen(text)); }

// ESC [ count final: a cursor movement or an erase.
void putSequence(EditorOutput& out, size_t count, char final) {
  char sequence[32] = "\x1b[";
  size_t length = 2 + formatDecimal(static_cast<int64_t>(count), sequence + 2);
  sequence[length++] = final;
  put(out, sequence, length);
}

bool isContinuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// Screen columns of the text's first `bytes` bytes: one per character.
size_t columnsOf(const LineEditor& editor, size_t bytes) {
  size_t columns = 0;
  for (size_t i = 0; i < bytes; ++i) columns += isContinuation(editor.text[i]) ? 0 : 1;
  return columns;
}

size_t positionOf(const LineEditor& editor, size_t bytes) { return editor.start + columnsOf(editor, bytes); }

// Moves the cursor on the screen to `target` (in columns from the start of
// the prompt's row).
void moveTo(LineEditor& editor, size_t target, EditorOutput& out) {
  const size_t fromRow = editor.shownAt / editor.columns;
  const size_t toRow = target / editor.columns;
  if (toRow < fromRow) putSequence(out, fromRow - toRow, 'A');
  if (toRow > fromRow) putSequence(out, toRow - fromRow, 'B');
  if (target % editor.columns != editor.shownAt % editor.columns) {
    put(out, "\r");
    if (target % editor.columns != 0) putSequence(out, target % editor.columns, 'C');
  }
  editor.shownAt = target;
}

// After text that ends at the right margin the terminal leaves the cursor
// on the last column; a line end takes it to the next row, where the next
// character goes.
void wrapIfAtMargin(LineEditor& editor, EditorOutput& out) {
  if (editor.shownAt > editor.start && editor.shownAt % editor.columns == 0) put(out, "\n");
}

// Writes the text again from its start, erasing what stood after it, and
// puts the cursor back.
void refresh(LineEditor& editor, EditorOutput& out) {
  moveTo(editor, editor.start, out);
  put(out, "\x1b[J");
  put(out, editor.text, editor.length);
  editor.shownAt = positionOf(editor, editor.length);
  wrapIfAtMargin(editor, out);
  moveTo(editor, positionOf(editor, editor.cursor), out);
}

size_t previousCharacter(const LineEditor& editor, size_t at) {
  if (at == 0) return 0;
  --at;
  while (at > 0 && isContinuation(editor.text[at])) --at;
  return at;
}

size_t nextCharacter(const LineEditor& editor, size_t at) {
  if (at >= editor.length) return editor.length;
  ++at;
  while (at < editor.length && isContinuation(editor.text[at])) ++at;
  return at;
}

void erase(LineEditor& editor, size_t from, size_t to, EditorOutput& out) {
  if (from == to) return;
  std::memmove(editor.text + from, editor.text + to, editor.length - to);
  editor.length -= to - from;
  editor.cursor = from;
  refresh(editor, out);
}

void insert(LineEditor& editor, const Key& key, EditorOutput& out) {
  if (editor.length + key.length > kEditorCapacity) return;  // full: not taken
  const bool atEnd = editor.cursor == editor.length;
  std::memmove(editor.text + editor.cursor + key.length, editor.text + editor.cursor, editor.length - editor.cursor);
  std::memcpy(editor.text + editor.cursor, key.bytes, key.length);
  editor.length += key.length;
  editor.cursor += key.length;
  if (!atEnd) {
    refresh(editor, out);
    return;
  }
  // The usual case: the echo of the character alone.
  put(out, reinterpret_cast<const char*>(key.bytes), key.length);
  editor.shownAt += 1;
  wrapIfAtMargin(editor, out);
}

bool isBlank(char byte) { return byte == ' ' || byte == '\t'; }

}  // namespace

void startLine(LineEditor& editor, size_t start, size_t columns) {
  editor.length = 0;
  editor.cursor = 0;
  editor.columns = columns > 0 ? columns : 80;
  editor.start = start;
  editor.shownAt = start;
}

EditStatus editLine(LineEditor& editor, const Key& key, EditorOutput& out) {
  switch (key.kind) {
    case KeyKind::character: insert(editor, key, out); break;
    case KeyKind::backspace: erase(editor, previousCharacter(editor, editor.cursor), editor.cursor, out); break;
    case KeyKind::deleteKey: erase(editor, editor.cursor, nextCharacter(editor, editor.cursor), out); break;
    case KeyKind::endOfFile:
      if (editor.length == 0) return EditStatus::endOfInput;
      erase(editor, editor.cursor, nextCharacter(editor, editor.cursor), out);
      break;
    case KeyKind::left:
      editor.cursor = previousCharacter(editor, editor.cursor);
      moveTo(editor, positionOf(editor, editor.cursor), out);
      break;
    case KeyKind::right:
      editor.cursor = nextCharacter(editor, editor.cursor);
      moveTo(editor, positionOf(editor, editor.cursor), out);
      break;
    case KeyKind::home:
      editor.cursor = 0;
      moveTo(editor, positionOf(editor, 0), out);
      break;
    case KeyKind::end:
      editor.cursor = editor.length;
      moveTo(editor, positionOf(editor, editor.length), out);
      break;
    case KeyKind::eraseLine: erase(editor, 0, editor.length, out); break;
    case KeyKind::eraseWord: {
      size_t from = editor.cursor;
      while (from > 0 && isBlank(editor.text[from - 1])) --from;
      while (from > 0 && !isBlank(editor.text[from - 1])) --from;
      erase(editor, from, editor.cursor, out);
      break;
    }
    case KeyKind::enter: {
      // Where the terminal's own line mode leaves the cursor: at the start
      // of the row after the line.
      const size_t end = positionOf(editor, editor.length);
      moveTo(editor, end, out);
      if (!(end > editor.start && end % editor.columns == 0)) put(out, "\n");
      return EditStatus::done;
    }
    case KeyKind::inputEnded: {
      if (editor.length == 0) return EditStatus::endOfInput;
      // What was typed before the terminal went counts, as a last line
      // without its line end does.
      return EditStatus::done;
    }
    case KeyKind::control:
    case KeyKind::special:
    case KeyKind::continued:
    case KeyKind::resized: break;  // ignored: never inserted
  }
  return EditStatus::editing;
}

void redrawLine(LineEditor& editor, const char* prompt, size_t promptLength, EditorOutput& out) {
  put(out, "\r\n");
  put(out, prompt, promptLength);
  editor.shownAt = editor.start;
  put(out, editor.text, editor.length);
  editor.shownAt = positionOf(editor, editor.length);
  wrapIfAtMargin(editor, out);
  moveTo(editor, positionOf(editor, editor.cursor), out);
}
