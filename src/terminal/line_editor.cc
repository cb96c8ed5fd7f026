#include "terminal/line_editor.h"

#include <cstring>

#include "text/char_width.h"
#include "text/cursor_sequences.h"
#include "text/utf8.h"

namespace {

// ---------------------------------------------------------------- output

// A cursor movement (cursor_sequences.h).
void putCursorMove(EditorOutput& out, ScreenAction action, size_t count) {
  char sequence[24];
  put(out.writer, sequence, writeCursorMove(action, count, sequence));
}

// ---------------------------------------------------------------- glyphs

// One character of the prompt or the line as the screen shows it.
struct Glyph {
  size_t bytes = 1;   // of the text it stands for
  size_t width = 1;   // columns: 0 for a character that joins the one before
  bool whole = true;  // kept on one row (a character); a mark of two
                      // columns is two characters, which a wrap may part
  char shown[8] = {};
  size_t shownLength = 0;
};

Glyph glyphOf(const char* text, size_t available) {
  Glyph glyph;
  const unsigned char byte = static_cast<unsigned char>(text[0]);
  if (byte < 0x20 || byte == 0x7F) {
    if (byte == '\t') {
      glyph.shown[0] = ' ';
      glyph.shownLength = 1;
    } else {
      glyph.width = 2;
      glyph.whole = false;
      glyph.shown[0] = '^';
      glyph.shown[1] = static_cast<char>(byte ^ 0x40);
      glyph.shownLength = 2;
    }
    return glyph;
  }
  char32_t codePoint = 0;
  const size_t length = decodeUtf8(reinterpret_cast<const unsigned char*>(text), available, codePoint);
  if (length == 0 || (codePoint >= 0x80 && codePoint < 0xA0)) {
    // Nothing a terminal shows as a character, or a C1 control, which some
    // terminals would act on.
    glyph.bytes = length == 0 ? 1 : length;
    glyph.shown[0] = '?';
    glyph.shownLength = 1;
    return glyph;
  }
  glyph.bytes = length;
  glyph.width = static_cast<size_t>(characterColumns(codePoint));
  std::memcpy(glyph.shown, text, length);
  glyph.shownLength = length;
  return glyph;
}

size_t textStart(const LineEditor& editor) { return editor.promptLength; }
size_t endOf(const LineEditor& editor) { return editor.promptLength + editor.length; }

// The glyph at `at`, counted over the prompt and the line as one: the
// prompt's last glyph never reaches into the line, and a character of no
// width that begins the line shows on a blank of its own rather than join
// the prompt.
Glyph glyphAt(const LineEditor& editor, size_t at) {
  if (at < editor.promptLength) return glyphOf(editor.prompt + at, editor.promptLength - at);
  const size_t inText = at - editor.promptLength;
  Glyph glyph = glyphOf(editor.text + inText, editor.length - inText);
  if (inText == 0 && glyph.width == 0) {
    std::memmove(glyph.shown + 1, glyph.shown, glyph.shownLength);
    glyph.shown[0] = ' ';
    glyph.shownLength += 1;
    glyph.width = 1;
  }
  return glyph;
}

// ---------------------------------------------------------------- layout

// The glyphs in order, placed as the terminal places them: a glyph that
// does not fit in what is left of its row starts the next one. `column`
// reaches `columns` when a row is full.
struct Walk {
  size_t at = 0;
  size_t row = 0;
  size_t column = 0;
};

// Places the next glyph: `row` gets the row it starts on.
Glyph step(const LineEditor& editor, Walk& walk, size_t& row) {
  Glyph glyph = glyphAt(editor, walk.at);
  const bool fits =
      glyph.width == 0 || walk.column == 0 || walk.column + (glyph.whole ? glyph.width : 1) <= editor.columns;
  if (!fits) {
    ++walk.row;
    walk.column = 0;
  }
  row = walk.row;
  walk.column += glyph.width;
  if (walk.column > editor.columns) {
    // A mark parted by the wrap: its second half begins the next row.
    ++walk.row;
    walk.column -= editor.columns;
  }
  walk.at += glyph.bytes;
  return glyph;
}

// Where the cursor stands when it is before the glyph at `at`: right after
// the glyphs before it, or at the start of the next row when they fill
// theirs.
ScreenPlace placeOf(const LineEditor& editor, size_t at) {
  Walk walk;
  size_t row = 0;
  while (walk.at < at) step(editor, walk, row);
  if (walk.column >= editor.columns) return {walk.row + 1, 0};
  return {walk.row, walk.column};
}

// ----------------------------------------------------------------- units

// A unit is what the cursor moves over: a glyph and the glyphs of no width
// after it (a character and its combining marks). Offsets are in the text.
size_t nextUnit(const LineEditor& editor, size_t at) {
  if (at >= editor.length) return editor.length;
  const size_t base = textStart(editor);
  at += glyphAt(editor, base + at).bytes;
  while (at < editor.length && glyphAt(editor, base + at).width == 0) at += glyphAt(editor, base + at).bytes;
  return at;
}

// The start of the unit that holds the byte at `at` (`at` itself at the
// end of the text).
size_t unitStart(const LineEditor& editor, size_t at) {
  size_t start = 0;
  for (;;) {
    const size_t next = nextUnit(editor, start);
    if (next > at || next == start) return start;
    start = next;
  }
}

size_t previousUnit(const LineEditor& editor, size_t at) { return at == 0 ? 0 : unitStart(editor, at - 1); }

// The first unit boundary at or after `at`.
size_t boundaryFrom(const LineEditor& editor, size_t at) {
  const size_t start = unitStart(editor, at);
  return start == at ? at : nextUnit(editor, start);
}

// ---------------------------------------------------------------- screen

// Notes that the terminal's cursor reached `shown`: past the screen's last
// row, the terminal scrolls.
void noteReached(LineEditor& editor) {
  if (editor.shown.row > editor.lowest) editor.lowest = editor.shown.row;
  if (editor.lowest >= editor.rows && editor.lowest - editor.rows + 1 > editor.hidden) {
    editor.hidden = editor.lowest - editor.rows + 1;
  }
}

// Moves the terminal's cursor to `place`, a row on the screen.
void moveTo(LineEditor& editor, ScreenPlace place, EditorOutput& out) {
  if (place.row < editor.shown.row) putCursorMove(out, ScreenAction::up, editor.shown.row - place.row);
  if (place.row > editor.shown.row) putCursorMove(out, ScreenAction::down, place.row - editor.shown.row);
  if (place.column != editor.shown.column) {
    put(out.writer, "\r");
    if (place.column > 0) putCursorMove(out, ScreenAction::right, place.column);
  }
  editor.shown = place;
}

// Writes the glyphs from `from` to `to` (over the prompt and the line as
// one) where the cursor stands. When they end at the right margin, a blank
// and a carriage return take the cursor to the next row by the terminal's
// own wrap, where the next glyph would go: the row break stays the
// terminal's, and the cursor is never left at the margin, where terminals
// differ.
void writeGlyphs(LineEditor& editor, size_t from, size_t to, EditorOutput& out) {
  Walk walk{from, editor.shown.row, editor.shown.column};
  size_t row = 0;
  while (walk.at < to) {
    const Glyph glyph = step(editor, walk, row);
    put(out.writer, glyph.shown, glyph.shownLength);
  }
  editor.shown = {walk.row, walk.column};
  if (editor.shown.column >= editor.columns) {
    put(out.writer, " \r");
    editor.shown = {editor.shown.row + 1, 0};
  }
  noteReached(editor);
}

void repaintBand(LineEditor& editor, EditorOutput& out);

// Puts the terminal's cursor where the editor's is.
void showCursor(LineEditor& editor, EditorOutput& out) {
  const ScreenPlace place = placeOf(editor, textStart(editor) + editor.cursor);
  if (place.row < editor.hidden) {
    repaintBand(editor, out);
    return;
  }
  moveTo(editor, place, out);
}

// Draws the rows around the cursor from the top of the screen, for a line
// taller than the screen: as many rows as fit, short of the last, so that
// nothing written scrolls the screen.
void repaintBand(LineEditor& editor, EditorOutput& out) {
  const size_t screenRow = editor.shown.row - editor.hidden;
  if (screenRow > 0) putCursorMove(out, ScreenAction::up, screenRow);
  put(out.writer, "\r");
  put(out.writer, kEraseToEndOfScreen);
  const size_t total = placeOf(editor, endOf(editor)).row + 1;
  const size_t cursorRow = placeOf(editor, textStart(editor) + editor.cursor).row;
  const size_t band = editor.rows > 1 ? editor.rows - 1 : 1;
  size_t top = 0;
  size_t last = total - 1;
  if (total > editor.rows) {
    top = editor.hidden;
    if (cursorRow < top) top = cursorRow;
    if (cursorRow >= top + band) top = cursorRow - band + 1;
    if (top > total - band) top = total - band;
    last = top + band - 1;
  }
  // The glyphs that start on the rows from `top` to `last`, after the second
  // half of a mark parted at the row before.
  Walk walk;
  size_t row = 0;
  size_t from = endOf(editor);
  size_t to = endOf(editor);
  char partedHalf = 0;  // the second half of a mark parted before the first row
  char partedLast = 0;  // the first half of one parted after the last row
  while (walk.at < endOf(editor)) {
    const size_t at = walk.at;
    const Glyph glyph = step(editor, walk, row);
    if (row + 1 == top && walk.row == top && !glyph.whole) partedHalf = glyph.shown[1];
    if (row >= top && from == endOf(editor)) from = at;
    if (row == last && walk.row > last && !glyph.whole) {
      partedLast = glyph.shown[0];
      to = at;
      break;
    }
    if (row > last) {
      to = at;
      break;
    }
  }
  editor.hidden = top;
  editor.shown = {top, 0};
  editor.lowest = top + editor.rows - 1;  // the screen's last row
  if (partedHalf != 0) {
    put(out.writer, &partedHalf, 1);
    editor.shown.column = 1;
  }
  writeGlyphs(editor, from, to, out);
  if (partedLast != 0) {
    put(out.writer, &partedLast, 1);
    put(out.writer, " \r");
    editor.shown = {editor.shown.row + 1, 0};
  }
  moveTo(editor, placeOf(editor, textStart(editor) + editor.cursor), out);
}

// Writes the line again from `from` (a unit start in the text) to its end,
// erasing what stood after it, and puts the cursor back.
void refreshFrom(LineEditor& editor, size_t from, EditorOutput& out) {
  const size_t at = textStart(editor) + from;
  const ScreenPlace place = placeOf(editor, at);
  if (place.row < editor.hidden) {
    repaintBand(editor, out);
    return;
  }
  moveTo(editor, place, out);
  put(out.writer, kEraseToEndOfScreen);
  writeGlyphs(editor, at, endOf(editor), out);
  showCursor(editor, out);
}

// Draws the prompt and the line from the first column of the terminal
// cursor's row.
void paintFromRowStart(LineEditor& editor, EditorOutput& out) {
  editor.shown = {0, 0};
  editor.lowest = 0;
  editor.hidden = 0;
  put(out.writer, kEraseToEndOfScreen);
  writeGlyphs(editor, 0, endOf(editor), out);
  showCursor(editor, out);
}

// ----------------------------------------------------------------- edits

// What an edit changed, for the screen.
enum class Change { nothing, cursorMoved, appended, fromHere };

struct Edit {
  Change change = Change::nothing;
  size_t from = 0;  // appended: where the new unit begins; fromHere: the first unit to show again
};

// Where to show the line again from after a change at `at`: the unit
// before it, when what stands on both sides now joins (a combining mark
// typed after its character, or the two halves of a UTF-8 character).
size_t settled(const LineEditor& editor, size_t at) {
  if (at == 0) return 0;
  const size_t before = previousUnit(editor, at);
  return nextUnit(editor, before) == at ? at : before;
}

Edit insert(LineEditor& editor, const Key& key) {
  if (editor.length + key.length > kEditorCapacity) return {};  // full: not taken
  const size_t at = editor.cursor;
  const bool atEnd = at == editor.length;
  std::memmove(editor.text + at + key.length, editor.text + at, editor.length - at);
  std::memcpy(editor.text + at, key.bytes, key.length);
  editor.length += key.length;
  editor.cursor = boundaryFrom(editor, at + key.length);
  const size_t from = settled(editor, at);
  // The usual case: a character added at the end, by itself.
  if (atEnd && from == at && nextUnit(editor, at) == editor.length) return {Change::appended, at};
  return {Change::fromHere, from};
}

Edit erase(LineEditor& editor, size_t from, size_t to) {
  if (from == to) return {};
  std::memmove(editor.text + from, editor.text + to, editor.length - to);
  editor.length -= to - from;
  editor.cursor = boundaryFrom(editor, from);
  return {Change::fromHere, settled(editor, from)};
}

Edit moveCursor(LineEditor& editor, size_t to) {
  editor.cursor = to;
  return {Change::cursorMoved, 0};
}

bool isBlank(char byte) { return byte == ' ' || byte == '\t'; }

void show(LineEditor& editor, const Edit& edit, EditorOutput& out) {
  if (edit.change == Change::nothing) return;
  if (editor.hidden > 0 || placeOf(editor, endOf(editor)).row >= editor.rows) {
    // A line taller than the screen: the rows around the cursor are drawn
    // afresh.
    repaintBand(editor, out);
    return;
  }
  switch (edit.change) {
    case Change::nothing: break;
    case Change::cursorMoved: showCursor(editor, out); break;
    case Change::appended:
      writeGlyphs(editor, textStart(editor) + edit.from, endOf(editor), out);
      showCursor(editor, out);
      break;
    case Change::fromHere: refreshFrom(editor, edit.from, out); break;
  }
}

}  // namespace

void startLine(LineEditor& editor, const char* prompt, size_t promptLength, size_t columns, size_t rows,
               EditorOutput& out) {
  editor.length = 0;
  editor.cursor = 0;
  editor.prompt = prompt;
  editor.promptLength = promptLength;
  editor.columns = columns > 0 ? columns : 80;
  editor.rows = rows > 0 ? rows : 24;
  editor.hidden = 0;
  // The prompt is on the screen: the cursor stands after it, or at the
  // right margin when it fills its row, and is taken to the next row then.
  Walk walk;
  size_t row = 0;
  while (walk.at < promptLength) step(editor, walk, row);
  editor.shown = {walk.row, walk.column};
  editor.lowest = walk.row;
  if (walk.column >= editor.columns) {
    put(out.writer, " \r");
    editor.shown = {walk.row + 1, 0};
  }
  noteReached(editor);
}

EditStatus editLine(LineEditor& editor, const Key& key, EditorOutput& out) {
  Edit edit;
  switch (key.kind) {
    case KeyKind::character:
    case KeyKind::control: edit = insert(editor, key); break;
    case KeyKind::backspace: edit = erase(editor, previousUnit(editor, editor.cursor), editor.cursor); break;
    case KeyKind::deleteKey: edit = erase(editor, editor.cursor, nextUnit(editor, editor.cursor)); break;
    case KeyKind::endOfFile:
      if (editor.length == 0) return EditStatus::endOfInput;
      edit = erase(editor, editor.cursor, nextUnit(editor, editor.cursor));
      break;
    case KeyKind::left: edit = moveCursor(editor, previousUnit(editor, editor.cursor)); break;
    case KeyKind::right: edit = moveCursor(editor, nextUnit(editor, editor.cursor)); break;
    case KeyKind::home: edit = moveCursor(editor, 0); break;
    case KeyKind::end: edit = moveCursor(editor, editor.length); break;
    case KeyKind::eraseLine: edit = erase(editor, 0, editor.length); break;
    case KeyKind::eraseWord: {
      size_t from = editor.cursor;
      while (from > 0 && isBlank(editor.text[from - 1])) --from;
      while (from > 0 && !isBlank(editor.text[from - 1])) --from;
      edit = erase(editor, unitStart(editor, from), editor.cursor);
      break;
    }
    case KeyKind::enter: {
      // Where the terminal's own line mode leaves the cursor: at the start
      // of the row after the line.
      show(editor, moveCursor(editor, editor.length), out);
      // (A line that fills its last row has the cursor on the next already.)
      if (editor.shown.column != 0 || editor.shown.row == 0) {
        put(out.writer, "\n");
        editor.shown = {editor.shown.row + 1, 0};
      }
      return EditStatus::done;
    }
    case KeyKind::inputEnded:
      if (editor.length == 0) return EditStatus::endOfInput;
      // What was typed before the terminal went counts, as a last line
      // without its line end does.
      return EditStatus::done;
    case KeyKind::special:
    case KeyKind::redraw:
    case KeyKind::continued:
    case KeyKind::resized: break;  // the console's, or nothing at all
  }
  show(editor, edit, out);
  return EditStatus::editing;
}

bool cursorAtRowStart(const LineEditor& editor) { return editor.cursor == editor.length && editor.shown.column == 0; }

void redrawLine(LineEditor& editor, EditorOutput& out) {
  put(out.writer, "\r\n");
  paintFromRowStart(editor, out);
}

void repaintLine(LineEditor& editor, EditorOutput& out) { paintFromRowStart(editor, out); }

void resizeLine(LineEditor& editor, size_t columns, size_t rows, EditorOutput& out) {
  editor.columns = columns > 0 ? columns : editor.columns;
  editor.rows = rows > 0 ? rows : editor.rows;
  // The terminal has rewrapped the rows: its cursor stands on the same
  // character, which the new width puts here. Up to the prompt's row from
  // there (a terminal stops the cursor at the top of the screen when the
  // prompt's row has scrolled away), and everything drawn again.
  const ScreenPlace place = placeOf(editor, textStart(editor) + editor.cursor);
  if (place.row > 0) putCursorMove(out, ScreenAction::up, place.row);
  put(out.writer, "\r");
  paintFromRowStart(editor, out);
}
