// Bytes typed at a terminal, through the key decoder into the line editor,
// on the terminal model of the tests. The first bytes choose the screen:
//
//   0  columns (3 to 120)       3  after which typed byte the width changes
//   1  rows (2 to 31)              (0: it does not)
//   2  the prompt               4  the new width (3 to 120)
//
// and the rest are typed, one byte at a time; each line that ends (Enter,
// Ctrl-D) is followed by a fresh one at the same prompt.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "fuzz_checks.h"
#include "fuzz_support.h"
#include "terminal_model.h"

namespace {

constexpr size_t kHeader = 5;
constexpr size_t kNone = static_cast<size_t>(-1);

const char* const kPrompts[] = {
    "",
    "P> ",
    "Date (mm/dd/yy), (E)xit: ",
    "Tick (ie; 300 or -300): ",
    "\xE6\x97\xA5\xE6\x9C\xAC> ",
    "Input Number of Selection(1-4): and a prompt long enough to wrap on a narrow screen ",
};

size_t widthOf(uint8_t byte) { return 3 + byte % 118; }

// For each typed byte that belongs to an escape sequence, after its Esc,
// where that Esc stands; kNone for every other byte. The sequences as
// terminals send them, read here on their own: ESC [ then bytes 20h-3Fh and
// a final 40h-7Eh (broken off by any other byte, which begins what
// follows), ESC O and one byte, or ESC and one byte (Alt and a key).
std::vector<size_t> escapeStarts(const uint8_t* bytes, size_t size) {
  std::vector<size_t> starts(size, kNone);
  size_t at = 0;
  while (at < size) {
    if (bytes[at] != 0x1B || at + 1 == size) {
      ++at;
      continue;
    }
    size_t last = at + 1;
    if (bytes[at + 1] == '[') {
      size_t next = at + 2;
      while (next < size && bytes[next] >= 0x20 && bytes[next] <= 0x3F) ++next;
      last = next < size && bytes[next] >= 0x40 && bytes[next] <= 0x7E ? next : next - 1;
    } else if (bytes[at + 1] == 'O' && at + 2 < size) {
      last = at + 2;
    }
    for (size_t inside = at + 1; inside <= last; ++inside) starts[inside] = at;
    at = last + 1;
  }
  return starts;
}

void checkTrue(const std::string& fault, const char* what) {
  if (!fault.empty()) std::fprintf(stderr, "%s\n", fault.c_str());
  FUZZ_CHECK(fault.empty(), what);
}

}  // namespace

void checkTyping(const uint8_t* data, size_t size) {
  if (size < kHeader) return;
  size_t columns = widthOf(data[0]);
  const size_t rows = 2 + data[1] % 30;
  const std::string prompt = kPrompts[data[2] % (sizeof kPrompts / sizeof kPrompts[0])];
  const size_t resizeAfter = data[3];
  const size_t newColumns = widthOf(data[4]);
  const uint8_t* typed = data + kHeader;
  const size_t count = size - kHeader;
  const std::vector<size_t> starts = escapeStarts(typed, count);

  // The line's length once each typed byte's keys are taken, and the line
  // each length belongs to.
  std::vector<size_t> lengthAfter(count, 0);
  std::vector<int> lineOf(count, 0);
  int line = 0;
  size_t at = 0;
  std::unique_ptr<Session> session;
  auto check = [&] {
    checkTrue(session->terminal.fault, "the editor sends nothing but text and its own sequences");
    checkTrue(screenFault(*session), "the screen shows the prompt and the line, the cursor where the editor has it");
    const std::string text = session->line();
    FUZZ_CHECK(text.find('\x1b') == std::string::npos, "no Esc in the line");
    // Every key of an escape sequence leaves the line as long as it was
    // before the sequence, or shorter (Delete).
    if (at < count && starts[at] != kNone && lineOf[starts[at]] == line) {
      FUZZ_CHECK(text.size() <= lengthAfter[starts[at]], "no byte of an escape sequence goes into the line");
    }
  };
  auto startLine = [&](const KeyDecoder& decoder) {
    const KeyDecoder carried = decoder;  // the CR of an Enter, for an LF after it
    session = std::make_unique<Session>(prompt, columns, rows);
    session->decoder = carried;
    session->afterKey = [&](const Key&) { check(); };
    ++line;
  };
  startLine(KeyDecoder{});
  for (at = 0; at < count; ++at) {
    if (!session->typeByte(typed[at])) startLine(session->decoder);
    lengthAfter[at] = session->editor.length;
    lineOf[at] = line;
    if (at + 1 == resizeAfter) {
      columns = newColumns;
      session->resize(columns, rows, true);
      check();
    }
  }
  // The wait for the rest of an unfinished key runs out.
  session->pause();
  check();
}
