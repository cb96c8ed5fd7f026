// The key decoder and the line editor together, in-process: bytes as a
// terminal sends them go in; the line handed on, the echo sent, and the
// screen that echo leaves come out.
#include "terminal/line_editor.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "terminal_model.h"

namespace {

// Between two pieces: the next piece follows at once, or only after the
// wait for the rest of a sequence has run out.
const std::string kPause = "<pause>";

// The screen is true to the line (terminal_model.h), and the terminal got
// nothing the editor must never send. `context` names the step.
void expectScreenTrue(const Session& session, const std::string& context,
                      const std::vector<std::string>* above = nullptr) {
  EXPECT_EQ(screenFault(session, above), "") << context;
  EXPECT_EQ(session.terminal.fault, "") << context;
}

Key keyOfKind(KeyKind kind) {
  Key key;
  key.kind = kind;
  return key;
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
      {"CR LF as one Enter", {"300\r\n"}, "300", "300\n"},
      {"Backspace over ASCII",
       {"ab\x7f"
        "c\r"},
       "ac",
       "ab"
       "\r\x1b[4C\x1b[J"
       "c\n"},
      {"Backspace as 08h", {"ab\b\r"}, "a", kNoEcho},
      {"Backspace over a two-byte character", {"a\xC3\xA9\x7f\r"}, "a", kNoEcho},
      {"a UTF-8 character is one", {"\xE2\x82\xAC\r"}, "\xE2\x82\xAC", "\xE2\x82\xAC\n"},
      {"Ctrl-U erases the line",
       {"abc\x15"
        "d\r"},
       "d",
       kNoEcho},
      {"Ctrl-W erases the word before the cursor", {"ab cd  \x17\r"}, "ab ", kNoEcho},
      {"Left, then insert", {"ac\x1b[Db\r"}, "abc", kNoEcho},
      {"Home", {"bc\x1b[Ha\r"}, "abc", kNoEcho},
      {"Home in application mode", {"bc\x1bOHa\r"}, "abc", kNoEcho},
      {"Home as ESC [ 1 ~", {"bc\x1b[1~a\r"}, "abc", kNoEcho},
      {"End", {"ac\x1b[H\x1b[Fd\r"}, "acd", kNoEcho},
      {"Ctrl-A and Ctrl-E",
       {"b\x01"
        "a\x05"
        "c\r"},
       "abc",
       kNoEcho},
      {"Delete", {"abc\x1b[H\x1b[3~\r"}, "bc", kNoEcho},
      {"an arrow sequence is no text", {"a\x1b[Ab\r"}, "ab", "ab\n"},
      {"ESC O P (F1) is no text", {"a\x1bOPb\r"}, "ab", "ab\n"},
      {"F5 is no digit",
       {"a\x1b[15~"
        "b\r"},
       "ab",
       "ab\n"},
      {"a sequence longer than any key is one ignored key",
       {"a\x1b[1;2;3;4;5;6;7;89~"
        "b\r"},
       "ab",
       "ab\n"},
      {"a lone Esc", {"a\x1b", kPause, "b\r"}, "ab", "ab\n"},
      {"Alt and a key",
       {"a\x1b"
        "xb\r"},
       "ab",
       "ab\n"},
      {"a sequence split across two reads", {"ab\x1b[", "D", "x\r"}, "axb", kNoEcho},
      {"control bytes go into the line, shown as marks",
       {"a\x02\x07\x1f"
        "b\r"},
       "a\x02\x07\x1f"
       "b",
       "a^B^G^_b\n"},
      {"a Tab goes in, shown as a blank", {"01/08/93\t250\r"}, "01/08/93\t250", "01/08/93 250\n"},
      {"a byte of no character goes in, shown as ?",
       {"a\xFF"
        "b\r"},
       "a\xFF"
       "b",
       "a?b\n"},
      {"Ctrl-L changes nothing in the line",
       {"ab\x0c"
        "c\r"},
       "abc",
       "abc\n"},
      {"Ctrl-D inside the line deletes", {"abc\x1b[D\x04\r"}, "ab", kNoEcho},
      {"Backspace at the start does nothing",
       {"\x7f"
        "a\r"},
       "a",
       "a\n"},
  };
  for (const Case& c : cases) {
    Session session("P> ", 20, 6);
    for (const std::string& piece : c.typed) {
      if (piece == kPause) {
        session.pause();
      } else if (!session.type(piece)) {
        break;
      }
    }
    EXPECT_EQ(session.status, EditStatus::done) << c.name;
    EXPECT_EQ(session.line(), c.line) << c.name;
    if (c.echo != kNoEcho) {
      EXPECT_EQ(session.echo, c.echo) << c.name;
    }
    // Whatever the echo, it leaves the line on the screen and the cursor at
    // the start of the next row.
    EXPECT_EQ(session.terminal.screenRow(0), trimmed("P> " + shownAs(c.line))) << c.name;
    EXPECT_EQ(session.terminal.cursorRow(), 1u) << c.name;
    EXPECT_EQ(session.terminal.cursorColumn(), 0u) << c.name;
    EXPECT_EQ(session.terminal.fault, "") << c.name;
  }
}

// Every byte below 20h and 7Fh that is neither an editing key, Enter, Esc,
// nor a key the terminal itself takes (Ctrl-C, Ctrl-Z, Ctrl-\, Ctrl-S,
// Ctrl-Q) goes into the line as a pipe would hand it on, wherever it is
// typed in a date, and shows as its mark.
TEST(LineEditor, EveryOtherControlByteIsKeptAsThroughAPipe) {
  const std::string editing = "\x08\x01\x05\x15\x17\x0c\x04\x0a\x0d\x1b\x7f";
  const std::string terminals = "\x03\x1a\x1c\x13\x11";
  int checked = 0;
  for (int value = 0; value <= 0x7F; ++value) {
    if (value >= 0x20 && value < 0x7F) continue;
    const char byte = static_cast<char>(value);
    if (editing.find(byte) != std::string::npos || terminals.find(byte) != std::string::npos) continue;
    for (const std::string& date : {"01/0" + std::string(1, byte) + "2/90", "01/02/90" + std::string(1, byte),
                                    std::string(1, byte) + "01/02/90"}) {
      Session session("Date (mm/dd/yy), (E)xit: ", 80, 24);
      session.type(date + "\r");
      // Through a pipe the line is every byte before its line end.
      EXPECT_EQ(session.line(), date) << "byte " << value;
      EXPECT_EQ(session.terminal.screenRow(0), trimmed("Date (mm/dd/yy), (E)xit: " + shownAs(date)))
          << "byte " << value;
      EXPECT_EQ(session.terminal.fault, "") << "byte " << value;
    }
    ++checked;
  }
  EXPECT_EQ(checked, 17);  // the 33 bytes 00h-1Fh and 7Fh, less 16 keys of their own
}

TEST(LineEditor, CtrlDOnAnEmptyLineIsTheEndOfInput) {
  Session session("P> ", 20, 6);
  session.type("\x04");
  EXPECT_EQ(session.status, EditStatus::endOfInput);
  EXPECT_EQ(session.echo, "");
  Session emptied("P> ", 20, 6);
  emptied.type("a\x7f\x04");
  EXPECT_EQ(emptied.status, EditStatus::endOfInput);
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
      {"back to one row",
       longText + "\x15"
                  "ab",
       "ab", 0, 5},
      {"Home, then End", longText + "\x1b[H\x1b[F", longText, 1, 13},
  };
  for (const Case& c : cases) {
    Session session("P> ", 20, 6);
    session.type(c.keys);
    EXPECT_EQ(session.line(), c.line) << c.name;
    const std::string shown = "P> " + c.line;
    EXPECT_EQ(session.terminal.screenRow(0), shown.substr(0, 20)) << c.name;
    EXPECT_EQ(session.terminal.screenRow(1), shown.size() > 20 ? shown.substr(20) : "") << c.name;
    EXPECT_EQ(session.terminal.screenRow(2), "") << c.name;
    EXPECT_EQ(session.terminal.cursorRow(), c.row) << c.name;
    EXPECT_EQ(session.terminal.cursorColumn(), c.column) << c.name;
    // Enter leaves the cursor at the start of the row after the line.
    session.apply(keyOfKind(KeyKind::enter));
    EXPECT_EQ(session.status, EditStatus::done);
    EXPECT_EQ(session.terminal.cursorRow(), shown.size() > 20 ? 2u : 1u) << c.name;
    EXPECT_EQ(session.terminal.cursorColumn(), 0u) << c.name;
    EXPECT_EQ(session.terminal.fault, "") << c.name;
  }
}

// Characters of two columns and of none: the cursor stands right after
// Left, Right, Home, End and a wrap, columns counted as the terminal counts
// them.
TEST(LineEditor, WideAndCombiningCharactersKeepTheCursorRight) {
  const std::string nihongo = "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E";  // three characters of two columns
  const std::string acute = "\xCC\x81";                                // combining acute accent
  const std::string left = "\x1b[D";
  const std::string right = "\x1b[C";
  struct Case {
    const char* name;
    std::string keys;
    std::string line;
    size_t row, column;
  } cases[] = {
      {"wide characters typed", nihongo, nihongo, 0, 9},
      {"then Left", nihongo + left, nihongo, 0, 7},
      {"then Left twice", nihongo + left + left, nihongo, 0, 5},
      {"then Home", nihongo + "\x1b[H", nihongo, 0, 3},
      {"Home, then Right", nihongo + "\x1b[H" + right, nihongo, 0, 5},
      {"inserted before a wide one", nihongo + left + "x", nihongo.substr(0, 6) + "x" + nihongo.substr(6), 0, 8},
      {"a mark stays with its character", "e" + acute + "x" + left + left, "e" + acute + "x", 0, 3},
      {"Backspace erases the character and its mark", "ae" + acute + "\x7f", "a", 0, 4},
      {"Delete too", "e" + acute + "x\x1b[H\x1b[3~", "x", 0, 3},
      {"a wide one that does not fit goes to the next row", std::string(16, 'a') + nihongo.substr(0, 3),
       std::string(16, 'a') + nihongo.substr(0, 3), 1, 2},
      {"and Left before it stays at the row's end", std::string(16, 'a') + nihongo.substr(0, 3) + left,
       std::string(16, 'a') + nihongo.substr(0, 3), 0, 19},
      {"wide ones across the wrap, then End", std::string(14, 'a') + nihongo + nihongo + "\x1b[H\x1b[F",
       std::string(14, 'a') + nihongo + nihongo, 1, 10},
      {"a control mark takes two columns",
       "\x0b"
       "a" +
           left,
       "\x0b"
       "a",
       0, 5},
  };
  for (const Case& c : cases) {
    Session session("P> ", 20, 6);
    session.type(c.keys);
    EXPECT_EQ(session.line(), c.line) << c.name;
    EXPECT_EQ(session.terminal.cursorRow(), c.row) << c.name;
    EXPECT_EQ(session.terminal.cursorColumn(), c.column) << c.name;
    expectScreenTrue(session, c.name);
  }
}

// The line's bytes, the cursor and the screen, for a failure's message.
std::string describe(const Session& session) {
  std::string text = "line";
  for (unsigned char byte : session.line()) {
    const char digits[] = "0123456789abcdef";
    text += ' ';
    text += digits[byte >> 4];
    text += digits[byte & 15];
  }
  text += ", cursor at byte " + std::to_string(session.editor.cursor) + ", screen:\n";
  for (size_t r = 0; r < session.terminal.height; ++r) text += "[" + session.terminal.screenRow(r) + "]\n";
  return text;
}

// Any keys, at any size, the size changing now and then: after every key
// the screen is true to the line. The keys come from a fixed stream of
// pseudo-random choices over characters of every width, control bytes and
// the editing keys.
TEST(LineEditor, EveryKeyLeavesTheScreenTrue) {
  const std::vector<std::string> keys = {
      "a",      "b",      " ",      "\xC3\xA9", "\xCC\x81", "\xE6\x97\xA5", "\xF0\x9F\x98\x80", "\t",   "\x0b", "\xFF",
      "\x1b[D", "\x1b[D", "\x1b[C", "\x1b[H",   "\x1b[F",   "\x7f",         "\x1b[3~",          "\x17", "1",    "2",
      "3",      "4",      "5",      "6",
  };
  struct Screen {
    size_t columns, rows;
  } screens[] = {{80, 24}, {20, 6}, {11, 4}, {7, 3}, {3, 2}};
  for (const Screen& screen : screens) {
    for (const char* prompt : {"P> ", "Date (mm/dd/yy), (E)xit: "}) {
      Session session(prompt, screen.columns, screen.rows, "--\n");
      const std::vector<std::string> above = {"--"};
      bool everTall = false;
      uint32_t state = 12345;
      for (int step = 0; step < 1000; ++step) {
        state = state * 1103515245u + 12345u;
        const uint32_t choice = state >> 16;
        std::string what;
        if (step % 97 == 96) {
          session.type("\x15");  // Ctrl-U now and then
          what = "Ctrl-U";
        } else if (step % 61 == 60) {
          const Screen& other = screens[choice % std::size(screens)];
          session.resize(other.columns, other.rows, true);
          what = "resize to " + std::to_string(other.columns) + "x" + std::to_string(other.rows);
        } else {
          const std::string& key = keys[choice % keys.size()];
          session.type(key);
          what = "key " + shownAs(key);
        }
        const size_t rowsNeeded =
            (std::string(prompt).size() + 2 * session.editor.length) / session.terminal.columns + 2;
        everTall = everTall || rowsNeeded + above.size() >= session.terminal.height;
        expectScreenTrue(session,
                         std::to_string(screen.columns) + "x" + std::to_string(screen.rows) + " '" + prompt +
                             "' step " + std::to_string(step) + ", " + what,
                         everTall ? nullptr : &above);
        if (HasFailure()) {
          ADD_FAILURE() << describe(session);
          return;
        }
      }
    }
  }
}

// A line taller than the screen: the rows shown and the cursor stay right
// whatever the key, the prompt's rows scrolled away while the cursor is
// far below them.
TEST(LineEditor, ALineTallerThanTheScreenShowsTheRowsAroundTheCursor) {
  Session session("P> ", 10, 4);
  const std::string text = "abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  for (char key : text) {
    session.type(std::string(1, key));
    expectScreenTrue(session, std::string("typing ") + key);
  }
  EXPECT_EQ(session.terminal.screenRow(2), "VWXYZ");
  int step = 0;
  for (const char* keys : {"\x1b[H", "\x1b[C\x1b[C", "\x7f", "Q", "\x1b[F", "\x1b[D\x1b[D\x1b[D\x1b[D", "\x15"}) {
    session.type(keys);
    expectScreenTrue(session, "editing step " + std::to_string(++step));
  }
  EXPECT_EQ(session.terminal.screenRow(0), "P>");
  EXPECT_EQ(session.terminal.cursorRow(), 0u);
  EXPECT_EQ(session.terminal.cursorColumn(), 3u);
}

// The window's width changes in the middle of a line: at the new width the
// line is drawn again where it stands, and the keys after it keep the screen
// true; on a terminal that rewraps its rows (tmux) and on one that only
// cuts them.
TEST(LineEditor, AResizeRedrawsTheLineAtTheNewWidth) {
  const std::string prompt = "Date (mm/dd/yy), (E)xit: ";
  struct Case {
    const char* name;
    size_t from, to;
    std::string before, after;
  } cases[] = {
      {"80 to 30, then Backspace five times", 80, 30, "01/2", "0/93\x7f\x7f\x7f\x7f\x7f"},
      {"80 to 60 on a 130-character line, then Ctrl-U", 80, 60, std::string(130, 'x'), "\x15"},
      {"30 to 80 on a wrapped line", 30, 80, std::string(40, 'y') + "\x1b[H",
       "z\x1b[F"
       "w"},
      {"wide characters, 20 to 11", 20, 11, "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", "\x1b[Dx"},
  };
  for (bool rewrap : {true, false}) {
    for (const Case& c : cases) {
      const std::string name = std::string(c.name) + (rewrap ? ", rewrapped" : ", cut");
      Session session(prompt, c.from, 24, "a row above\n");
      // Where the terminal rewraps, nothing above the prompt changes.
      const std::vector<std::string> above = {"a row above"};
      const std::vector<std::string>* kept = rewrap ? &above : nullptr;
      session.type(c.before);
      expectScreenTrue(session, name + ": before", &above);
      session.resize(c.to, 24, rewrap);
      expectScreenTrue(session, name + ": at the new width", kept);
      for (size_t i = 0; i < c.after.size();) {
        size_t length = c.after[i] == '\x1b' ? 3 : 1;
        session.type(c.after.substr(i, length));
        i += length;
        expectScreenTrue(session, name + ": key " + std::to_string(i), kept);
      }
    }
  }
  // Where the terminal rewraps, the prompt stays where it was.
  Session session(prompt, 80, 24);
  session.type("01/2");
  session.resize(30, 24, true);
  session.type("0/93\x7f\x7f\x7f\x7f\x7f");
  EXPECT_EQ(session.terminal.screenRow(0), "Date (mm/dd/yy), (E)xit: 01/");
  EXPECT_EQ(session.terminal.screenRow(1), "");
  EXPECT_EQ(session.terminal.cursorRow(), 0u);
  EXPECT_EQ(session.terminal.cursorColumn(), 28u);
}

TEST(LineEditor, RedrawShowsThePromptAndTheLineOnAFreshRow) {
  Session session("P> ", 20, 6);
  session.type("abc\x1b[D");
  EditorOutput out;
  redrawLine(session.editor, out);
  session.send(out);
  EXPECT_EQ(session.terminal.screenRow(1), "P> abc");
  EXPECT_EQ(session.terminal.cursorRow(), 1u);
  EXPECT_EQ(session.terminal.cursorColumn(), 5u);
  EXPECT_EQ(session.terminal.fault, "");
}

// Ctrl-L: the console clears the screen, and the prompt and the line come
// back at its top, long or short, the cursor where it was.
TEST(LineEditor, RepaintAfterAClearShowsThePromptAndTheLineAtTheTop) {
  for (const std::string& typed : {std::string("abc\x1b[D"), std::string(50, 'q') + "\x1b[H"}) {
    Session session("P> ", 20, 6, "\n\n\n");
    session.type(typed);
    session.terminal.clear();
    EditorOutput out;
    repaintLine(session.editor, out);
    session.send(out);
    EXPECT_EQ(session.terminal.screenRow(0).substr(0, 3), "P> ");
    EXPECT_EQ(session.terminal.cursorRow(), 0u);
    EXPECT_EQ(session.terminal.cursorColumn(), 3u + (typed.size() < 10 ? 2u : 0u));
    expectScreenTrue(session, "repainted");
  }
}

TEST(LineEditor, TheCursorIsAtARowStartOnlyAfterTheLine) {
  Session session("P> ", 20, 6);
  EXPECT_FALSE(cursorAtRowStart(session.editor));
  session.type(std::string(17, 'a'));  // to the margin: the cursor on the next row
  EXPECT_TRUE(cursorAtRowStart(session.editor));
  session.type("\x1b[D");
  EXPECT_FALSE(cursorAtRowStart(session.editor));
  Session empty("", 20, 6);
  EXPECT_TRUE(cursorAtRowStart(empty.editor));
}
