/*
 * Runs the cursor sequences both ways: what writeCursorMove produces must read back through
 * readScreenStep as the same action and count, and hand-written byte strings must split into the
 * expected steps. stepsOf turns a whole input into one line of text, so that a table row can state
 * actions, counts and exact byte boundaries together.
 */
#include "text/cursor_sequences.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The steps of `bytes`, each as its action's letter, its count where it
// has one, and its bytes in brackets.
std::string stepsOf(const std::string& bytes) {
  std::string steps;
  size_t at = 0;
  ScreenStep step;
  while (readScreenStep(bytes.data(), bytes.size(), at, step)) {
    // Indexed by the value of ScreenAction, so the letters must stay in the order of its
    // enumerators: text is 't', up is 'U', right is 'C', other is 'o'.
    const char* names = "tRLUDCEo";
    steps += names[static_cast<int>(step.action)];
    if (step.action == ScreenAction::up || step.action == ScreenAction::down || step.action == ScreenAction::right) {
      steps += std::to_string(step.count);
    }
    steps += "[" + bytes.substr(step.start, step.length) + "]";
  }
  EXPECT_EQ(at, bytes.size()) << "every byte belongs to a step";
  return steps;
}

}  // namespace

TEST(CursorSequences, WhatTheEditorWritesReadsBackAsItsSteps) {
  for (ScreenAction action : {ScreenAction::up, ScreenAction::down, ScreenAction::right}) {
    for (size_t count : {size_t{1}, size_t{9}, size_t{10}, size_t{250}, size_t{65535}}) {
      char sequence[24];
      // The letter overwrites the zero that formatDecimal leaves, so the sequence has no
      // terminator and `length` must go along with it.
      const size_t length = writeCursorMove(action, count, sequence);
      size_t at = 0;
      ScreenStep step;
      ASSERT_TRUE(readScreenStep(sequence, length, at, step));
      EXPECT_EQ(step.action, action);
      EXPECT_EQ(step.count, count);
      EXPECT_EQ(at, length);
    }
  }
  EXPECT_EQ(stepsOf(kEraseToEndOfScreen), "E[\x1b[J]");
}

// Where a literal is split in two, the break ends a hex escape: "\x1b" directly followed by b
// would be read as one longer escape. In the row broken off by 07h, the `other` step keeps ESC [ 1
// and the 07h opens the text step after it.
TEST(CursorSequences, ReadingTakesTextLineEndsAndSequencesApart) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string steps;
  } cases[] = {
      {"text alone", "P> abc", "t[P> abc]"},
      {"line ends", "ab\r\ncd\r", "t[ab]R[\r]L[\n]t[cd]R[\r]"},
      {"a move inside text", "a\x1b[12Cb", "t[a]C12[\x1b[12C]t[b]"},
      {"up and down", "\x1b[3A\x1b[1B", "U3[\x1b[3A]D1[\x1b[1B]"},
      {"a move without a number is by one", "\x1b[A", "U1[\x1b[A]"},
      {"erase after a return", "\r\x1b[J", "R[\r]E[\x1b[J]"},
      {"the whole screen's erase is none of the editor's", "\x1b[2J", "o[\x1b[2J]"},
      {"a move home is none of the editor's", "\x1b[H", "o[\x1b[H]"},
      {"a private sequence, whole", "\x1b[?25hx", "o[\x1b[?25h]t[x]"},
      {"parameters with a semicolon", "\x1b[1;5C", "o[\x1b[1;5C]"},
      {"an intermediate byte", "\x1b[2 q", "o[\x1b[2 q]"},
      {"Esc alone",
       "a\x1b"
       "b",
       "t[a]o[\x1b]t[b]"},
      {"Esc at the end", "a\x1b", "t[a]o[\x1b]"},
      {"a sequence cut off at the end", "\x1b[12", "o[\x1b[12]"},
      {"a sequence broken off by a byte outside it",
       "\x1b[1\x07"
       "b",
       "o[\x1b[1]t[\x07"
       "b]"},
      {"control bytes are text", "\x07\t", "t[\x07\t]"},
      {"UTF-8 is text", "\xE6\x97\xA5", "t[\xE6\x97\xA5]"},
      {"nothing", "", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(stepsOf(c.bytes), c.steps) << c.name;
}
