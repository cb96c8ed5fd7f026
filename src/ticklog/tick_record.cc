#include "ticklog/tick_record.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/byte_words.h"
#include "ticklog/word_scan.h"

namespace {

const unsigned char* skipBlanks(const unsigned char* from) {
  while (isBlankByte(*from)) ++from;
  return from;
}

}  // namespace

int16_t tickValueOf(const char* text) {
  const unsigned char* at = skipBlanks(reinterpret_cast<const unsigned char*>(text));
  bool negative = false;
  if (*at == '+' || *at == '-') negative = *at++ == '-';
  // Only the low 16 bits are kept, so the digits may be folded in modulo
  // 2^32 (whose low 16 bits are those modulo 2^16) however many there are.
  uint32_t value = 0;
  while (*at >= '0' && *at <= '9') value = value * 10 + static_cast<uint32_t>(*at++ - '0');
  if (negative) value = 0u - value;
  return static_cast<int16_t>(value & 0xFFFFu);
}

int parseTickRecord(const char* line, char* dateText, char* tickText) {
  char* const fields[] = {dateText, tickText};
  return scanWords<kDateTextSize - 1, kTickTextSize - 1>(line, fields);
}

bool readTickLine(TextFile& log, char* line) { return readTextLine(log, line, kTickLineSize); }

namespace {

using byte_words::firstMatch;
using byte_words::kHighs;
using byte_words::kOnes;
using byte_words::load;
using byte_words::lowBytes;

constexpr uint64_t kBlankWord = kOnes * ' ';

// The value of the first `count` (at most 7) bytes of `word` as tickValueOf
// reads a text that starts there: an optional sign, then the decimal digits
// up to the first other byte; the low 16 bits.
int16_t tickValueOfWord(uint64_t word, unsigned count) {
  const unsigned char first = static_cast<unsigned char>(word);
  const unsigned signLength = first == '-' || first == '+' ? 1 : 0;
  const uint64_t rest = word >> (8 * signLength);
  const unsigned restLength = count - signLength;
  const uint64_t notDigits = ~byte_words::bytesBetween(rest, '0', '9') & kHighs;
  const unsigned digits = firstMatch(notDigits | (uint64_t{0x80} << 8 * restLength));
  // The digits as numbers, the last in the top byte and zeros in front:
  // then pairs, fours and all eight are folded by three multiplications.
  uint64_t value = ((rest - kOnes * '0') & ((uint64_t{1} << 8 * digits) - 1)) << ((8 * (8 - digits)) & 63);
  value = ((value * (10 * 256 + 1)) >> 8) & 0x00FF00FF00FF00FFu;
  value = ((value * (100 * 65536 + 1)) >> 16) & 0x0000FFFF0000FFFFu;
  value = ((value * (10000 * (uint64_t{1} << 32) + 1)) >> 32) & 0xFFFFFFFFu;
  if (first == '-') value = 0 - value;
  return static_cast<int16_t>(value & 0xFFFF);
}

// The date field for a word of `length` bytes (1 to 11) whose first sixteen
// bytes are `first` and `second`: byte j of the field is byte j - shift of
// the word, blanks before it.
void alignDate(uint64_t first, uint64_t second, unsigned length, DateField& date) {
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

// The tick field for a word of `length` bytes (1 to 7) that starts `word`.
void alignTick(uint64_t word, unsigned length, TickField& tick) {
  const unsigned shift = static_cast<unsigned>(kTickColumns) - length;
  byte_words::store(tick, ((word << 8 * shift) & lowBytes(kTickColumns)) | (kBlankWord & ((uint64_t{1} << 8 * shift) - 1)));
}

// The short line seen whole: how far a line must lie in the buffer for the
// split to be done there, eight bytes at a time.
constexpr unsigned kWindow = 24;

// Splits the line of `length` characters at `text`, none of them below 20h,
// exactly as parseTickRecord splits any line. `ends` has bit i set when
// byte i is a blank or below it.
int splitShortLine(const unsigned char* text, unsigned length, uint32_t ends, DateField& date, TickField& tick,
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
  // The tick is the next word, or the rest of a date word cut at 11.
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

// Any other piece: the split word by word, then the alignment.
int splitAnyLine(const char* line, DateField& date, TickField& tick, int16_t& tickValue) {
  char dateText[kDateTextSize];
  char tickText[kTickTextSize];
  int fields = parseTickRecord(line, dateText, tickText);
  if (fields >= 1) {
    std::memset(date, ' ', kDateColumns);
    rightAlign(date, kDateColumns, dateText);
  }
  if (fields == 2) {
    std::memset(tick, ' ', kTickColumns);
    rightAlign(tick, kTickColumns, tickText);
    tickValue = tickValueOf(tickText);
  }
  return fields;
}

}  // namespace

void clearTickFields(DateField& date, TickField& tick) {
  std::memset(date, ' ', sizeof date);
  std::memset(tick, ' ', kTickColumns);
  tick[kTickColumns] = '\0';
}

int readTickFields(TextFile& log, char* lineBuffer, DateField& date, TickField& tick, int16_t& tickValue) {
  // Most lines are short and plain: under 24 characters, no byte below 20h
  // before an LF or CR LF. Such a line is one whole piece, and is split
  // where it lies in the buffer: its line feed changes nothing for the split.
  size_t held;
  const unsigned char* text = bufferedBytes(log, held);
  uint32_t controls = 0;
  uint32_t ends = 0;
  for (unsigned at = 0; at < kWindow; at += 8) {
    const uint64_t word = load(text + at);
    controls |= byte_words::packHighBits(byte_words::bytesBelow(word, 0x20)) << at;
    ends |= byte_words::packHighBits(byte_words::bytesBelow(word, 0x21)) << at;
  }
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
  if (!readTickLine(log, lineBuffer)) return -1;
  return splitAnyLine(lineBuffer, date, tick, tickValue);
}

size_t formatDecimal(int32_t value, char* out) {
  char digits[12];
  size_t count = 0;
  uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
  do {
    digits[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  size_t length = 0;
  if (value < 0) out[length++] = '-';
  while (count > 0) out[length++] = digits[--count];
  out[length] = '\0';
  return length;
}

void writeTickRecord(TextFile& log, const char* dateText, int16_t tickValue) {
  // "%8s   %d\n". The pieces gather in the file's buffer and reach the
  // system together.
  size_t dateLength = std::strlen(dateText);
  if (dateLength < 8) writeText(log, "        ", 8 - dateLength);
  writeText(log, dateText, dateLength);
  char value[16] = {' ', ' ', ' '};
  size_t length = 3 + formatDecimal(tickValue, value + 3);
  value[length++] = '\n';
  writeText(log, value, length);
}
