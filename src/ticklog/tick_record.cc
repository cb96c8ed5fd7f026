#include "ticklog/tick_record.h"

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

// In a plain line, with no byte below 20h before its zero: the first byte
// at or after `at` that is not a blank.
const unsigned char* skipPlainBlanks(const unsigned char* at) {
  for (;;) {
    uint64_t other = ~byte_words::equalBytes(load(at), ' ') & kHighs;
    if (other != 0) return at + firstMatch(other);
    at += 8;
  }
}

// In a plain line, a word ends at a blank or at the zero: the bytes below 21h.
uint64_t plainWordEnds(uint64_t word) { return byte_words::bytesBelow(word, 0x21); }

// The value of the first `count` (at most 7) bytes of `word` as tickValueOf
// reads a text: an optional sign, then the decimal digits up to the first
// other byte; the low 16 bits.
int16_t tickValueOfWord(uint64_t word, unsigned count) {
  const unsigned char first = static_cast<unsigned char>(word);
  const unsigned signLength = first == '-' || first == '+' ? 1 : 0;
  const uint64_t rest = word >> (8 * signLength);
  const unsigned restLength = count - signLength;
  const uint64_t notDigits = ~byte_words::bytesBetween(rest, '0', '9') & kHighs;
  const unsigned digits = firstMatch(notDigits | (uint64_t{0x80} << 8 * restLength));
  // The digits as numbers, the last in the top byte and zeros in front:
  // then pairs, fours and all eight are folded by three multiplications.
  uint64_t value = ((rest - kOnes * '0') & lowBytes(digits)) << ((8 * (8 - digits)) & 63);
  value = ((value * (10 * 256 + 1)) >> 8) & 0x00FF00FF00FF00FFu;
  value = ((value * (100 * 65536 + 1)) >> 16) & 0x0000FFFF0000FFFFu;
  value = ((value * (10000 * (uint64_t{1} << 32) + 1)) >> 32) & 0xFFFFFFFFu;
  if (first == '-') value = 0 - value;
  return static_cast<int16_t>(value & 0xFFFF);
}

// Splits a plain line exactly as parseTickRecord splits any line, writing
// the fields it finds right-aligned and the tick text's value.
int splitPlainLine(const char* line, DateField& date, TickField& tick, int16_t& tickValue) {
  const unsigned char* at = skipPlainBlanks(reinterpret_cast<const unsigned char*>(line));
  if (*at == '\0') return 0;
  // The date: up to 11 bytes, found in two words.
  {
    const uint64_t first = load(at);
    const uint64_t second = load(at + 8);
    const uint64_t endsInFirst = plainWordEnds(first);
    const unsigned length = endsInFirst != 0 ? firstMatch(endsInFirst)
                                             : 8 + firstMatch(plainWordEnds(second) | (kHighs << 8 * (kDateColumns - 8)));
    // Byte j of the field is byte j - shift of the text, blanks before it.
    const unsigned shift = static_cast<unsigned>(kDateColumns) - length;
    uint64_t low;
    uint64_t high;
    if (shift == 0) {
      low = first;
      high = second;
    } else if (shift < 8) {
      low = (first << 8 * shift) | (kBlankWord & lowBytes(shift));
      high = (second << 8 * shift) | (first >> (64 - 8 * shift));
    } else {
      low = kBlankWord;
      high = (first << 8 * (shift - 8)) | (kBlankWord & lowBytes(shift - 8));
    }
    byte_words::store(date, low);
    byte_words::store(date + 8, high);
    at += length;
  }
  at = skipPlainBlanks(at);
  if (*at == '\0') return 1;
  // The tick: up to 7 bytes, then the field's zero.
  const uint64_t word = load(at);
  const unsigned length = firstMatch(plainWordEnds(word) | (uint64_t{0x80} << 8 * kTickColumns));
  const unsigned shift = static_cast<unsigned>(kTickColumns) - length;
  byte_words::store(tick, ((word << 8 * shift) & lowBytes(kTickColumns)) | (kBlankWord & lowBytes(shift)));
  tickValue = tickValueOfWord(word, length);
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
  // A plain line of no more than 82 characters before its line end is one
  // whole piece; without its line feed it splits the same.
  if (const char* line = takePlainLine(log, kTickLineSize - 2)) return splitPlainLine(line, date, tick, tickValue);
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
