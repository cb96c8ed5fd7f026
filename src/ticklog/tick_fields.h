// The evaluation's reader of the tick log: each chunk of the log split
// into the two fields of its record line. It is a second, faster copy of
// the reading rules of tick_record.h (readTickLine, parseTickRecord and
// tickValueOf, over text/word_scan.h): most lines are short and plain, and
// are split where they lie in the file's buffer, eight bytes at a time;
// every other chunk goes word by word through those rules themselves
// (tick_fields.cc). tick_fields_test.cc holds the two copies to one another.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "platform/platform.h"
#include "platform/zero_copy_read.h"
#include "text/byte_words.h"
#include "ticklog/tick_record.h"

// The two fields of a record as the report shows them: the date text
// right-aligned in 11 columns and the tick text in 7, blanks in front. A
// DateText is 16 bytes, of which the first 11 count; a TickText is 8,
// the 7 columns and a zero, so that it is also the tick text with blanks
// before it (its tick value is that of the text). All blanks is an empty text.
constexpr size_t kDateColumns = 11;
constexpr size_t kTickColumns = 7;
using DateText = char[16];
using TickText = char[kTickColumns + 1];

// Fills both fields with the empty text.
inline void clearTickFields(DateText& date, TickText& tick) {
  std::memset(date, ' ', sizeof date);
  std::memset(tick, ' ', kTickColumns);
  tick[kTickColumns] = '\0';
}

// Where the date text starts, behind the blanks in front of it:
// kDateColumns for the empty text.
inline size_t dateTextStart(const DateText& date) {
  size_t start = 0;
  while (start < kDateColumns && date[start] == ' ') ++start;
  return start;
}

// readTickFields for a chunk that is not a short plain line: read with
// readTickLine into `lineBuffer`, split with parseTickRecord, then aligned.
[[gnu::cold]] int readTickFieldsWordByWord(TextFile& log, char* lineBuffer, DateText& date, TickText& tick,
                                           int16_t& tickValue);

namespace tick_fields {

using byte_words::firstMatch;
using byte_words::kHighs;
using byte_words::kOnes;
using byte_words::load;
using byte_words::lowBytes;

constexpr uint64_t kBlankWord = kOnes * ' ';

// The value of the first `count` (at most 7) bytes of `word` as tickValueOf
// reads a text that starts there: an optional sign, then the decimal digits
// up to the first other byte; the low 16 bits.
inline int16_t tickValueOfWord(uint64_t word, unsigned count) {
  const unsigned char first = static_cast<unsigned char>(word);
  const unsigned signLength = first == '-' || first == '+' ? 1 : 0;
  const uint64_t rest = word >> (8 * signLength);
  const unsigned restLength = count - signLength;
  const uint64_t notDigits = ~byte_words::bytesBetween(rest, '0', '9') & kHighs;
  const unsigned digits = firstMatch(notDigits | (uint64_t{0x80} << 8 * restLength));
  // The digits as numbers, the last in the top byte and zeros in front:
  // then pairs, fours and all eight are folded by three multiplications.
  // For "1234" the bytes, lowest first, are 0 0 0 0 1 2 3 4. Times 10·256+1
  // adds ten times each byte to the byte above it; shifted down by 8 and
  // masked, the 16-bit lanes hold 0 0 12 34. Times 100·2^16+1 likewise
  // gives the 32-bit lanes 0 and 1234, and times 10000·2^32+1 gives 1234.
  uint64_t value = ((rest - kOnes * '0') & ((uint64_t{1} << 8 * digits) - 1)) << ((8 * (8 - digits)) & 63);
  value = ((value * (10 * 256 + 1)) >> 8) & 0x00FF00FF00FF00FFu;
  value = ((value * (100 * 65536 + 1)) >> 16) & 0x0000FFFF0000FFFFu;
  value = ((value * (10000 * (uint64_t{1} << 32) + 1)) >> 32) & 0xFFFFFFFFu;
  if (first == '-') value = 0 - value;
  return static_cast<int16_t>(value & 0xFFFF);
}

// The date text for a word of `length` bytes (1 to 11) whose first sixteen
// bytes are `first` and `second`: byte j of the field is byte j - shift of
// the word, blanks before it.
inline void alignDate(uint64_t first, uint64_t second, unsigned length, DateText& date) {
  const unsigned shift = static_cast<unsigned>(kDateColumns) - length;
  uint64_t low;
  uint64_t high;
  if (shift == 0) {
    low = first;
    high = second;
  } else if (shift < 8) {
    low = (first << 8 * shift) | (kBlankWord >> (64 - 8 * shift));
    high = (second << 8 * shift) | (first >> (64 - 8 * shift));
  } else {
    low = kBlankWord;
    high = (first << 8 * (shift - 8)) | (kBlankWord & lowBytes(shift - 8));
  }
  byte_words::store(date, low);
  byte_words::store(date + 8, high);
}

// The tick text for a word of `length` bytes (1 to 7) that starts `word`.
inline void alignTick(uint64_t word, unsigned length, TickText& tick) {
  const unsigned shift = static_cast<unsigned>(kTickColumns) - length;
  const uint64_t blanks = kBlankWord & ((uint64_t{1} << 8 * shift) - 1);
  byte_words::store(tick, ((word << 8 * shift) & lowBytes(kTickColumns)) | blanks);
}

// The bytes looked at for a short line: a line of fewer characters, whose
// line end lies in the buffer, is split where it lies.
constexpr unsigned kWindow = 24;
// The window is read as three words from the first unread byte, even when
// no byte is buffered, and a date text is loaded as two words from its
// start, which may lie just before the line end: both stay inside the zero
// slack behind the buffered bytes.
static_assert(kWindow % 8 == 0 && kWindow <= kTextFileSlack, "the window stays inside the slack");
static_assert(2 * 8 <= kTextFileSlack, "a date text's two words stay inside the slack");
static_assert(kWindow < 32, "the window's masks are 32 bits wide");

// Splits the line of `length` characters at `text`, none of them below 20h,
// exactly as parseTickRecord splits any line. `ends` has bit i set when
// byte i is a blank or below it.
inline int splitShortLine(const unsigned char* text, unsigned length, uint32_t ends, DateText& date, TickText& tick,
                          int16_t& tickValue) {
  const uint32_t inLine = (uint32_t{1} << length) - 1;
  const uint32_t wordBytes = ~ends & inLine;
  if (wordBytes == 0) return 0;
  // A word stops at a blank or at the end of the line.
  const uint32_t stops = ends | ~inLine;
  const unsigned dateStart = static_cast<unsigned>(std::countr_zero(wordBytes));
  const unsigned dateLength =
      std::min(static_cast<unsigned>(std::countr_zero(stops >> dateStart)), static_cast<unsigned>(kDateColumns));
  alignDate(load(text + dateStart), load(text + dateStart + 8), dateLength, date);
  // The tick is the next word, or the rest of a first word cut at 11.
  const uint32_t later = wordBytes & (~uint32_t{0} << (dateStart + dateLength));
  if (later == 0) return 1;
  const unsigned tickStart = static_cast<unsigned>(std::countr_zero(later));
  const unsigned tickLength =
      std::min(static_cast<unsigned>(std::countr_zero(stops >> tickStart)), static_cast<unsigned>(kTickColumns));
  const uint64_t word = load(text + tickStart);
  alignTick(word, tickLength, tick);
  tickValue = tickValueOfWord(word, tickLength);
  return 2;
}

}  // namespace tick_fields

// Reads the next chunk of the log as readTickLine does (into `lineBuffer`,
// of kTickLineSize bytes, when it cannot be split where it lies) and splits
// it as parseTickRecord does, writing each field the chunk supplies into
// its destination, right-aligned, and the tick value of a tick text into
// `tickValue`; what the chunk does not supply is left untouched. Returns
// the number of fields found, 0 to 2, or -1 at the end of the data or
// after a read error.
[[gnu::always_inline]] inline int readTickFields(TextFile& log, char* lineBuffer, DateText& date, TickText& tick,
                                                 int16_t& tickValue) {
  using namespace tick_fields;
  // Most lines are short and plain: under 24 characters, no byte below 20h
  // before an LF or CR LF. Such a line is one whole chunk, and is split
  // where it lies in the buffer: its line feed changes nothing for the split.
  size_t held;
  const unsigned char* text = bufferedBytes(log, held);
  uint32_t controls = 0;
  uint32_t ends = 0;
  auto look = [&](unsigned at) {
    const uint64_t word = load(text + at);
    controls |= byte_words::packHighBits(byte_words::bytesBelow(word, 0x20)) << at;
    ends |= byte_words::packHighBits(byte_words::bytesBelow(word, 0x21)) << at;
  };
  look(0);
  look(8);
  if (controls == 0) look(16);  // most lines end within sixteen bytes
  const unsigned length = static_cast<unsigned>(std::countr_zero(controls | uint32_t{1} << kWindow));
  if (length < kWindow && length < held) {
    unsigned lineEnd = 0;
    if (text[length] == '\n') {
      lineEnd = 1;
    } else if (text[length] == '\r' && text[length + 1] == '\n' && length + 1 < held) {
      lineEnd = 2;
    }
    if (lineEnd != 0) {
      consumeBytes(log, length + lineEnd);
      return splitShortLine(text, length, ends, date, tick, tickValue);
    }
  }
  return readTickFieldsWordByWord(log, lineBuffer, date, tick, tickValue);
}
