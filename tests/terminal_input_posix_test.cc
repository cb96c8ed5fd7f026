// The program on a terminal of its own against the program through a pipe:
// the same keys leave the same files and the same messages, whatever the
// terminal (with cursor control or without), and the terminal is left with
// the cursor at the start of a row.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"

namespace {

// The messages of the dialogue, in the order they came.
std::vector<std::string> messages(const std::string& out) {
  std::vector<std::string> found;
  for (size_t at = 0; (at = out.find("Error in ", at)) != std::string::npos; ++at) {
    found.push_back(out.substr(at, out.find('.', at) + 1 - at));
  }
  return found;
}

struct Outcome {
  int status;
  std::string log;
  std::vector<std::string> messages;
};

// `lines`, each ended by `\n`, typed at choice 1 through a pipe.
Outcome throughAPipe(const std::string& lines) {
  ScratchDir dir;
  RunResult run = runProgram("1" + lines + "E\n4");
  return {run.status, dir.exists("TICK.PRN") ? dir.read("TICK.PRN") : "", messages(run.out)};
}

// The same at a terminal, each line ended by `enter`.
Outcome atATerminal(const std::string& lines, const std::string& enter, const char* term = "xterm") {
  std::string keys;
  for (char byte : lines) keys += byte == '\n' ? enter : std::string(1, byte);
  ScratchDir dir;
  RunResult run = runProgramOnTerminal("1" + keys + "E" + enter + "4", term);
  return {run.status, dir.exists("TICK.PRN") ? dir.read("TICK.PRN") : "", messages(run.out)};
}

void expectSame(const Outcome& terminal, const Outcome& pipe, const std::string& context) {
  EXPECT_EQ(terminal.status, pipe.status) << context;
  EXPECT_EQ(terminal.log, pipe.log) << context;
  EXPECT_EQ(terminal.messages, pipe.messages) << context;
}

}  // namespace

// Each control byte that is no key of the editor's own nor one the terminal
// takes, typed into a date (inside it, after it) and after a tick: the
// terminal hands on the line a pipe does, so each is judged alike.
TEST(TerminalInput, AControlByteIsJudgedAsThroughAPipe) {
  const std::string kept = std::string("\x00\x02\x06\x07\x09\x0b\x0e\x0f\x10\x12\x14\x16\x18\x19\x1d\x1e\x1f", 17);
  for (char byte : kept) {
    const std::string b(1, byte);
    const std::string lines = "01/0" + b + "2/90\n300\n" + "01/02/90" + b + "\n250\n" + "01/03/90\n300" + b + "\n";
    const Outcome pipe = throughAPipe(lines);
    expectSame(atATerminal(lines, "\r"), pipe, "byte " + std::to_string(static_cast<unsigned char>(byte)));
    ASSERT_GE(pipe.messages.size(), 2u) << "the dates holding the byte are refused";
  }
}

// CR, LF and CR LF are each one Enter at a terminal; a pasted CR LF
// dialogue is the LF one.
TEST(TerminalInput, EveryLineEndIsOneEnter) {
  const std::string lines = "01/18/93\n90\n01/19/93\n-45\n";
  const Outcome pipe = throughAPipe(lines);
  EXPECT_TRUE(pipe.messages.empty());
  for (const char* enter : {"\r", "\n", "\r\n"}) {
    expectSame(atATerminal(lines, enter), pipe,
               std::string("Enter as ") + (enter[0] == '\r' ? "CR" : "LF") + (enter[1] == '\n' ? " LF" : ""));
  }
}

// A terminal without cursor control gets no escape sequence at all, and
// the same keys leave the same files; there, `1` and Enter sent together
// (as an editor's shell buffer sends a line) start the dialogue with no
// empty date after them.
TEST(TerminalInput, ATerminalWithoutCursorControlGetsNoEscapeSequence) {
  const std::string lines = "01/02/90\n300\n";
  const Outcome pipe = throughAPipe(lines);
  struct Case {
    const char* term;
    bool cursorControl;
  } cases[] = {{nullptr, false},  {"", false},     {"dumb", false}, {"emacs", false},
               {"cons25", false}, {"xterm", true}, {"screen", true}};
  for (const Case& c : cases) {
    const std::string name = c.term == nullptr ? "TERM unset" : std::string("TERM=") + c.term;
    ScratchDir dir;
    RunResult run = runProgramOnTerminal(std::string(c.cursorControl ? "1" : "1\r") + "01/02/90\r300\rE\r4", c.term);
    EXPECT_EQ(run.status, 52) << name;
    EXPECT_EQ(dir.read("TICK.PRN"), pipe.log) << name;
    EXPECT_EQ(run.out.find('\x1b') != std::string::npos, c.cursorControl) << name;
    EXPECT_TRUE(messages(run.out).empty()) << name;
  }
}

// On the exit path the row is ended where the cursor is not at a row's
// start, and only there: after 4, after a message that ends its row.
TEST(TerminalInput, TheExitPathEndsTheRow) {
  struct Case {
    const char* keys;
    int status;
    std::string end;  // of all the terminal was sent
  } cases[] = {
      {"4", 52, "Input Number of Selection(1-4): 4\r\n"},
      {"3", 1, "3Can't open OUTPUT file.\r\n"},  // no report: the message ends its row
  };
  for (const char* term : {"xterm", "dumb"}) {
    for (const Case& c : cases) {
      ScratchDir dir;
      RunResult run = runProgramOnTerminal(c.keys, term);
      EXPECT_EQ(run.status, c.status) << term << " " << c.keys;
      ASSERT_GE(run.out.size(), c.end.size()) << term << " " << c.keys;
      EXPECT_EQ(run.out.substr(run.out.size() - c.end.size()), c.end) << term << " " << c.keys;
    }
  }
}
