// Text put together piece by piece in a buffer of fixed size: the one way
// the program composes a message, a line of the screen or a file's text.
// A writer with a sink hands what it holds to the sink whenever the next
// piece would not fit, and so never loses a byte; a writer without one
// keeps what fits and leaves the rest off. Either way nothing is allocated
// and nothing is written past the buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "text/decimal.h"

// Takes the text a writer held: to a file, to standard output.
using TextSink = void (*)(const char* bytes, size_t length);

struct TextWriter {
  char* bytes;
  size_t room;  // the bytes it may hold, one fewer than the buffer's: the
                // last is kept for the zero that textOf puts behind them
  size_t length = 0;
  TextSink sink = nullptr;
};

// A writer over all of `buffer`.
template <size_t size>
constexpr TextWriter writerOver(char (&buffer)[size], TextSink sink = nullptr) {
  static_assert(size > 1, "room for a byte and the zero");
  return TextWriter{buffer, size - 1, 0, sink};
}

// Hands what the writer holds to its sink, and starts again empty. A
// writer without a sink keeps its text.
inline void flushText(TextWriter& writer) {
  if (writer.sink == nullptr) return;
  if (writer.length > 0) writer.sink(writer.bytes, writer.length);
  writer.length = 0;
}

// Whether `length` more bytes will be kept whole: always, with a sink.
inline bool fits(const TextWriter& writer, size_t length) {
  return writer.sink != nullptr || length <= writer.room - writer.length;
}

// What does not fit: the part that does, then the flush, and so on; or,
// without a sink, the part that fits alone.
inline void putPastRoom(TextWriter& writer, const char* bytes, size_t length) {
  while (length > writer.room - writer.length) {
    const size_t part = writer.room - writer.length;
    std::memcpy(writer.bytes + writer.length, bytes, part);
    writer.length += part;
    if (writer.sink == nullptr) return;  // the rest is left off
    bytes += part;
    length -= part;
    flushText(writer);
  }
  std::memcpy(writer.bytes + writer.length, bytes, length);
  writer.length += length;
}

// Inlined wherever it is called: most pieces are short and of a length
// known where they are put, and their copy is then a move or two.
[[gnu::always_inline]] inline void put(TextWriter& writer, const char* bytes, size_t length) {
  // Most pieces fit: a copy the compiler can see whole.
  if (length <= writer.room - writer.length) [[likely]] {
    std::memcpy(writer.bytes + writer.length, bytes, length);
    writer.length += length;
    return;
  }
  putPastRoom(writer, bytes, length);
}

// Inlined too, so that a constant piece is measured as it is compiled and
// copied by a move or two: left to the compiler, a check that names nearly
// every line of a million runs 7% to 12% longer (bench/compare_check.sh),
// and the whole-program inlining of a Release build runs out of room
// before it reaches the evaluation's reader, which then slows by about 2%
// (bench/compare_builds.sh); for 37 KB more program.
[[gnu::always_inline]] inline void put(TextWriter& writer, const char* text) { put(writer, text, std::strlen(text)); }

inline void putByte(TextWriter& writer, char byte) { put(writer, &byte, 1); }

// A number in signed decimal, as formatDecimal writes it.
inline void putNumber(TextWriter& writer, int64_t value) {
  if (writer.room - writer.length >= 21) {  // in place, with room for the zero it writes
    writer.length += formatDecimal(value, writer.bytes + writer.length);
    return;
  }
  char digits[21];
  put(writer, digits, formatDecimal(value, digits));
}

// The low `digits` hex digits of `value` (at most 16), upper case.
inline void putHex(TextWriter& writer, uint64_t value, int digits) {
  char text[16];
  put(writer, text, static_cast<size_t>(putHexDigits(text, value, digits) - text));
}

// The text held, with a zero behind it.
inline const char* textOf(TextWriter& writer) {
  writer.bytes[writer.length] = '\0';
  return writer.bytes;
}

// A message put together in a buffer of its own, of `size` bytes, to be
// written in one piece: what does not fit is left off.
template <size_t size>
struct Message {
  Message() = default;
  Message(const Message&) = delete;  // the writer points into this one's text
  char text[size];
  TextWriter writer = writerOver(text);
};
