// The key decoder and the line editor together, in-process: bytes as a
// terminal sends them go in; the line handed on, the echo sent, and the
// screen that echo leaves come out.
#include "platform/line_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/key_decoder.h"

namespace {

// A small terminal: a grid of cells, a cursor, the line feed as CR LF (as
// the terminal's output processing makes it), the right margin's pending
// wrap, and the few sequences the editor sends (cursor up, down, right;
// erase to the end of the screen). A UTF-8 character takes one cell.
struct Screen {
  size_t columns;
  std::vector<std::string> cells;  // row-major
  size_t row = 0;
  size_t column = 0;
  bool pendingWrap = false;

  Screen(size_t width, size_t rows) : columns(width), cells(width * rows, " ") {}

  void put(const std::string& bytes) {
    for (size_t i = 0; i < bytes.size();) {
      unsigned char byte = static_cast<unsigned char>(bytes[i]);
      if (byte == '\r') {
        column = 0;
        pendingWrap = false;
        ++i;
      } else if (byte == '\n') {
        column = 0;
        ++row;
        pendingWrap = false;
        ++i;
      } else if (byte == 0x1B) {
        size_t at = i + 2;  // ESC [ digits final
        size_t count = 0;
        while (bytes[at] >= '0' && bytes[at] <= '9') count = count * 10 + static_cast<size_t>(bytes[at++] - '0');
        char final = bytes[at];
        if (final == 'A') row -= count;
        if (final == 'B') row += count;
        if (final == 'C') column += count;
        if (final == 'J') {
          for (size_t cell = row * columns + column; cell < cells.size(); ++cell) cells[cell] = " ";
        }
        pendingWrap = false;
        i = at + 1;
      } else {
        size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        if (pendingWrap) {
          column = 0;
          ++row;
          pendingWrap = false;
        }
        cells[row * columns + column] = bytes.substr(i, length);
        if (column + 1 == columns) {
          pendingWrap = true;
        } else {
          ++column;
        }
        i += length;
      }
    }
  }

  std::string rowText(size_t r) const {
    std::string text;
    for (size_t c = 0; c < columns; ++c) text += cells[r * columns + c];
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }
};

// Between two pieces: the next piece follows at once, or only after the
// wait for the rest of a sequence has run out.
const std::string kPause = "<pause>";

struct Outcome {
  EditStatus status = EditStatus::editing;
  std::string line;
  std::string echo;
};

// Types the pieces at an editor whose line starts at `start` of a screen
// `columns` wide, until the line ends.
Outcome type(const std::vector<std::string>& pieces, size_t start = 3, size_t columns = 20) {
  static LineEditor editor;
  KeyDecoder decoder;
  startLine(editor, start, columns);
  Outcome outcome;
  auto apply = [&](const Key& key) {
    EditorOutput out;
    outcome.status = editLine(editor, key, out);
    outcome.echo.append(out.bytes, out.length);
    return outcome.status != EditStatus::editing;
  };
  for (const std::string& piece : pieces) {
    Key key;
    if (piece == kPause) {
      if (takeKey(decoder, key, true) && apply(key)) break;
      continue;
    }
    bool ended = false;
    for (unsigned char byte : piece) {
      feedKeyByte(decoder, byte);
      while (!ended && takeKey(decoder, key, false)) ended = apply(key);
    }
    if (ended) break;
  }
  outcome.line.assign(editor.text, editor.length);
  return outcome;
}

}  // namespace

TEST(LineEditor, TypedBytesGiveTheLineAndTheEcho) {
  const std::string kNoEcho = "\x01";  // the echo is not compared
  struct Case {
    const char* name;
    std::vector<std::string> typed;
    std::string line;
    std::string echo;
  } cases[] = {
      {"plain text", {"01/02/90\r"}, "01/02/90", "01/02/90\n"},
      {"LF as Enter", {"300\n"}, "300", "300\n"},
      {"Backspace over ASCII", {"ab\x7f" "c\r"}, "ac", "ab" "\r\x1b[3C\x1b[J" "a" "c\n"},
      {"Backspace as 08h", {"ab\b\r"}, "a", kNoEcho},
      {"Backspace over a two-byte character", {"a\xC3\xA9\x7f\r"}, "a", kNoEcho},
      {"a UTF-8 character is one", {"\xE2\x82\xAC\r"}, "\xE2\x82\xAC", "\xE2\x82\xAC\n"},
      {"Ctrl-U erases the line", {"abc\x15" "d\r"}, "d", kNoEcho},
      {"Ctrl-W erases the word before the cursor", {"ab cd  \x17\r"}, "ab ", kNoEcho},
      {"Left, then insert", {"ac\x1b[Db\r"}, "abc", kNoEcho},
      {"Home", {"bc\x1b[Ha\r"}, "abc", kNoEcho},
      {"Home in application mode", {"bc\x1bOHa\r"}, "abc", kNoEcho},
      {"Home as ESC [ 1 ~", {"bc\x1b[1~a\r"}, "abc", kNoEcho},
      {"End", {"ac\x1b[H\x1b[Fd\r"}, "acd", kNoEcho},
      {"Ctrl-A and Ctrl-E", {"b\x01" "a\x05" "c\r"}, "abc", kNoEcho},
      {"Delete", {"abc\x1b[H\x1b[3~\r"}, "bc", kNoEcho},
      {"an arrow sequence is no text", {"a\x1b[Ab\r"}, "ab", "ab\n"},
      {"ESC O P (F1) is no text", {"a\x1bOPb\r"}, "ab", "ab\n"},
      {"F5 is no digit", {"a\x1b[15~" "b\r"}, "ab", "ab\n"},
      {"a lone Esc", {"a\x1b", kPause, "b\r"}, "ab", "ab\n"},
      {"Alt and a key", {"a\x1b" "xb\r"}, "ab", "ab\n"},
      {"a sequence split across two reads", {"ab\x1b[", "D", "x\r"}, "axb", kNoEcho},
      {"other control bytes are ignored", {"a\x02\x07\x1f" "b\r"}, "ab", "ab\n"},
      {"Ctrl-D inside the line deletes", {"abc\x1b[D\x04\r"}, "ab", kNoEcho},
      {"Backspace at the start does nothing", {"\x7f" "a\r"}, "a", "a\n"},
  };
  for (const Case& c : cases) {
    Outcome outcome = type(c.typed);
    EXPECT_EQ(outcome.status, EditStatus::done) << c.name;
    EXPECT_EQ(outcome.line, c.line) << c.name;
    if (c.echo != kNoEcho) {
      EXPECT_EQ(outcome.echo, c.echo) << c.name;
    }
    // Whatever the echo, it leaves the line on the screen and the cursor at
    // the start of the next row.
    Screen screen(20, 6);
    screen.put("P> ");
    screen.put(outcome.echo);
    std::string shown = "P> " + c.line;
    EXPECT_EQ(screen.rowText(0), shown.substr(0, shown.find_last_not_of(' ') + 1)) << c.name;
    EXPECT_EQ(screen.row, 1u) << c.name;
    EXPECT_EQ(screen.column, 0u) << c.name;
  }
}

TEST(LineEditor, CtrlDOnAnEmptyLineIsTheEndOfInput) {
  Outcome outcome = type({"\x04"});
  EXPECT_EQ(outcome.status, EditStatus::endOfInput);
  EXPECT_EQ(outcome.echo, "");
  outcome = type({"a\x7f\x04"});  // emptied again
  EXPECT_EQ(outcome.status, EditStatus::endOfInput);
}

// A line longer than its row wraps, and every edit keeps the screen true:
// the rows show the line, and the cursor stands where the editor's is.
TEST(LineEditor, AWrappedLineStaysTrueOnTheScreen) {
  const std::string longText = "abcdefghijklmnopqrstuvwxyz0123";  // 30 characters after a prompt of 3
  struct Case {
    const char* name;
    std::string keys;
    std::string line;
    size_t row, column;  // of the cursor before Enter
  } cases[] = {
      {"typed to the end", longText, longText, 1, 13},
      {"typed to the margin exactly", longText.substr(0, 17), longText.substr(0, 17), 1, 0},
      {"inserted at the start", longText + "\x1b[HX", "X" + longText, 0, 4},
      {"deleted across the wrap", longText + "\x1b[D\x1b[D\x7f\x7f\x7f\x7f\x7f\x7f\x7f\x7f\x7f\x7f\x7f\x7f",
       longText.substr(0, 16) + "23", 0, 19},
      {"back to one row", longText + "\x15" "ab", "ab", 0, 5},
      {"Home, then End", longText + "\x1b[H\x1b[F", longText, 1, 13},
  };
  for (const Case& c : cases) {
    static LineEditor editor;
    KeyDecoder decoder;
    startLine(editor, 3, 20);
    Screen screen(20, 6);
    screen.put("P> ");
    for (unsigned char byte : c.keys) {
      feedKeyByte(decoder, byte);
      Key key;
      while (takeKey(decoder, key, false)) {
        EditorOutput out;
        editLine(editor, key, out);
        screen.put(std::string(out.bytes, out.length));
      }
    }
    EXPECT_EQ(std::string(editor.text, editor.length), c.line) << c.name;
    std::string shown = "P> " + c.line;
    EXPECT_EQ(screen.rowText(0), shown.substr(0, 20)) << c.name;
    EXPECT_EQ(screen.rowText(1), shown.size() > 20 ? shown.substr(20) : "") << c.name;
    EXPECT_EQ(screen.rowText(2), "") << c.name;
    EXPECT_EQ(screen.row, c.row) << c.name;
    EXPECT_EQ(screen.column, c.column) << c.name;
    // Enter leaves the cursor at the start of the row after the line.
    Key enter;
    enter.kind = KeyKind::enter;
    EditorOutput out;
    EXPECT_EQ(editLine(editor, enter, out), EditStatus::done);
    screen.put(std::string(out.bytes, out.length));
    EXPECT_EQ(screen.row, shown.size() > 20 ? 2u : 1u) << c.name;
    EXPECT_EQ(screen.column, 0u) << c.name;
  }
}

TEST(LineEditor, RedrawShowsThePromptAndTheLineOnAFreshRow) {
  static LineEditor editor;
  KeyDecoder decoder;
  startLine(editor, 3, 20);
  Screen screen(20, 6);
  screen.put("P> ");
  for (unsigned char byte : std::string("abc\x1b[D")) feedKeyByte(decoder, byte);
  Key key;
  while (takeKey(decoder, key, false)) {
    EditorOutput out;
    editLine(editor, key, out);
    screen.put(std::string(out.bytes, out.length));
  }
  EditorOutput out;
  redrawLine(editor, "P> ", 3, out);
  screen.put(std::string(out.bytes, out.length));
  EXPECT_EQ(screen.rowText(1), "P> abc");
  EXPECT_EQ(screen.row, 1u);
  EXPECT_EQ(screen.column, 5u);
}

TEST(KeyDecoder, KeysForTheKeyRead) {
  struct Case {
    std::string bytes;
    KeyKind kind;
    unsigned char code;
  } cases[] = {
      {"1", KeyKind::character, '1'},
      {"\x1b[15~", KeyKind::special, 27},  // F5: never the 1 or 5 inside it
      {"\x1bOP", KeyKind::special, 27},
      {"\x1b[A", KeyKind::special, 27},
      {"\xC3\xA9", KeyKind::character, 0xC3},
      {"\x04", KeyKind::endOfFile, 4},
      {"\x7f", KeyKind::backspace, 0x7F},
      {"\n", KeyKind::enter, '\n'},
      {"\x1b", KeyKind::special, 27},  // alone, once the wait is over
  };
  for (const Case& c : cases) {
    KeyDecoder decoder;
    for (unsigned char byte : c.bytes) feedKeyByte(decoder, byte);
    Key key;
    bool whole = takeKey(decoder, key, false) || takeKey(decoder, key, true);
    ASSERT_TRUE(whole) << c.bytes;
    EXPECT_EQ(key.kind, c.kind) << c.bytes;
    EXPECT_EQ(key.code, c.code) << c.bytes;
    EXPECT_FALSE(keyPending(decoder)) << c.bytes << ": one key, all its bytes";
  }
}

// The Windows console's key events: the same keys as a terminal's bytes.
TEST(KeyDecoder, KeysOfConsoleEvents) {
  struct Case {
    const char* name;
    unsigned virtualKey, character;
    bool isKey;
    KeyKind kind;
    unsigned char code;
  } cases[] = {
      {"1", 0x31, '1', true, KeyKind::character, '1'},
      {"F5: never a digit", 0x74, 0, true, KeyKind::special, 27},
      {"Left", 0x25, 0, true, KeyKind::left, 27},
      {"Right", 0x27, 0, true, KeyKind::right, 27},
      {"Home", 0x24, 0, true, KeyKind::home, 27},
      {"End", 0x23, 0, true, KeyKind::end, 27},
      {"Delete", 0x2E, 0, true, KeyKind::deleteKey, 27},
      {"Insert", 0x2D, 0, true, KeyKind::special, 27},
      {"Backspace", 0x08, 0x08, true, KeyKind::backspace, 8},
      {"Enter", 0x0D, '\r', true, KeyKind::enter, '\r'},
      {"Esc", 0x1B, 0x1B, true, KeyKind::special, 27},
      {"Ctrl-Z", 0x5A, 0x1A, true, KeyKind::endOfFile, 0x1A},
      {"Ctrl-D is no end of input here", 0x44, 0x04, true, KeyKind::control, 4},
      {"Ctrl-U", 0x55, 0x15, true, KeyKind::eraseLine, 0x15},
      {"e acute", 0x45, 0xE9, true, KeyKind::character, 0xC3},
      {"euro sign", 0x45, 0x20AC, true, KeyKind::character, 0xE2},
      {"Shift alone", 0x10, 0, false, KeyKind::special, 0},
      {"Ctrl alone", 0x11, 0, false, KeyKind::special, 0},
      {"Alt alone", 0x12, 0, false, KeyKind::special, 0},
      {"Caps Lock", 0x14, 0, false, KeyKind::special, 0},
  };
  for (const Case& c : cases) {
    Key key;
    EXPECT_EQ(keyOfConsoleEvent(c.virtualKey, c.character, key), c.isKey) << c.name;
    if (!c.isKey) continue;
    EXPECT_EQ(key.kind, c.kind) << c.name;
    EXPECT_EQ(key.code, c.code) << c.name;
  }
  Key euro;
  keyOfConsoleEvent(0x45, 0x20AC, euro);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(euro.bytes), euro.length), "\xE2\x82\xAC");
}
