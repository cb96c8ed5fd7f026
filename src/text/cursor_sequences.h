// The line editor's output, written and read in this one place. Beside
// plain text, CR and LF, the editor sends four sequences, which every
// terminal since the VT100 carries out itself:
//
//   ESC [ n A   the cursor up n rows        ESC [ n C   right n columns
//   ESC [ n B   down n rows                 ESC [ J     erase to the end of the screen
//
// A console that takes no sequences (the Windows console driven through
// its own calls) reads them back with readScreenStep and carries each step
// out; so does the terminal model of the tests.
#pragma once

#include <cstddef>

#include "text/decimal.h"

enum class ScreenAction : unsigned char {
  text,            // characters (and any control byte other than CR, LF, ESC)
  carriageReturn,  // CR: to the start of the row
  lineFeed,        // LF: to the next row (its start, as the terminal's output processing makes it)
  up,              // `count` rows
  down,
  right,       // `count` columns
  eraseToEnd,  // from the cursor to the end of the screen
  other,       // an ESC the editor never sends: a sequence of another kind, or ESC alone
};

struct ScreenStep {
  ScreenAction action = ScreenAction::text;
  size_t count = 0;  // up, down, right: how far (1 when the sequence gives no number)
  size_t start = 0;  // the step's bytes: `length` of them from `start`
  size_t length = 0;
};

// Writes the sequence that moves the cursor `count` rows up or down or
// columns right (`action` up, down or right); `out` needs 24 bytes.
// Returns its length.
constexpr size_t writeCursorMove(ScreenAction action, size_t count, char* out) {
  out[0] = '\x1b';
  out[1] = '[';
  size_t length = 2 + formatDecimal(static_cast<int64_t>(count), out + 2);
  out[length++] = action == ScreenAction::up ? 'A' : action == ScreenAction::down ? 'B' : 'C';
  return length;
}

constexpr char kEraseToEndOfScreen[] = "\x1b[J";

// Reads the step of `data` (`length` bytes) that begins at `at`, and moves
// `at` past it. Returns false at the end of the data. A run of text is one
// step, up to the next CR, LF or ESC; a sequence cut off by the end of the
// data is `other`, and so is one broken off by a byte outside its grammar
// (which then begins the next step).
constexpr bool readScreenStep(const char* data, size_t length, size_t& at, ScreenStep& step) {
  if (at >= length) return false;
  step = ScreenStep{};
  step.start = at;
  const char first = data[at];
  if (first == '\r' || first == '\n') {
    step.action = first == '\r' ? ScreenAction::carriageReturn : ScreenAction::lineFeed;
    step.length = 1;
  } else if (first != '\x1b') {
    size_t end = at;
    while (end < length && data[end] != '\r' && data[end] != '\n' && data[end] != '\x1b') ++end;
    step.length = end - at;
  } else if (at + 1 >= length || data[at + 1] != '[') {
    step.action = ScreenAction::other;
    step.length = 1;
  } else {
    // ESC [ parameters (30h-3Fh) intermediates (20h-2Fh) final (40h-7Eh);
    // the editor's own have digits alone for parameters, and no intermediates.
    size_t end = at + 2;
    size_t count = 0;
    bool digitsOnly = true;
    while (end < length && data[end] >= 0x30 && data[end] <= 0x3F) {
      if (data[end] > '9') digitsOnly = false;
      if (digitsOnly) count = count * 10 + static_cast<size_t>(data[end] - '0');
      ++end;
    }
    const bool numbered = end > at + 2;
    while (end < length && data[end] >= 0x20 && data[end] <= 0x2F) {
      digitsOnly = false;
      ++end;
    }
    step.action = ScreenAction::other;
    if (end < length && data[end] >= 0x40 && data[end] <= 0x7E) {
      if (digitsOnly) {
        switch (data[end]) {
          case 'A': step.action = ScreenAction::up; break;
          case 'B': step.action = ScreenAction::down; break;
          case 'C': step.action = ScreenAction::right; break;
          case 'J':
            if (!numbered) step.action = ScreenAction::eraseToEnd;  // ESC [ 2 J and the like erase elsewhere
            break;
          default: break;
        }
      }
      ++end;
    }
    step.count = numbered ? count : 1;
    step.length = end - at;
  }
  at += step.length;
  return true;
}
