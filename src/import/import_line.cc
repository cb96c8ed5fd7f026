#include "import/import_line.h"

#include <cstring>

#include "text/decimal.h"

namespace {

bool isDigit(char byte) { return byte >= '0' && byte <= '9'; }

// The space is only a fallback: separates, the one caller, settles blanks itself, because there a
// tab separates too.
char separatorByte(Separator separator) {
  switch (separator) {
    case Separator::comma: return ',';
    case Separator::semicolon: return ';';
    case Separator::tab: return '\t';
    case Separator::blanks: break;
  }
  return ' ';
}

// Blanks around a field: spaces, and tabs unless a tab separates.
bool isPadding(char byte, Separator separator) { return byte == ' ' || (byte == '\t' && separator != Separator::tab); }

bool separates(char byte, Separator separator) {
  return separator == Separator::blanks ? byte == ' ' || byte == '\t' : byte == separatorByte(separator);
}

}  // namespace

Separator separatorOf(const char* line, size_t length) {
  bool comma = false;
  bool decimalCommas = true;  // every comma between digits, as a decimal mark stands
  bool semicolon = false;
  bool tab = false;
  for (size_t at = 0; at < length; ++at) {
    if (line[at] == ',') {
      comma = true;
      decimalCommas = decimalCommas && at > 0 && at + 1 < length && isDigit(line[at - 1]) && isDigit(line[at + 1]);
    }
    semicolon = semicolon || line[at] == ';';
    tab = tab || line[at] == '\t';
  }
  if (comma && !(semicolon && decimalCommas)) return Separator::comma;
  return semicolon ? Separator::semicolon : tab ? Separator::tab : Separator::blanks;
}

void splitFields(char* line, size_t length, Separator separator, SplitLine& split) {
  split.count = 0;
  split.width = 0;
  split.fault = SplitFault::none;
  size_t at = 0;
  const bool blanks = separator == Separator::blanks;
  auto skipPadding = [&] {
    while (at < length && (isPadding(line[at], separator) || (blanks && separates(line[at], separator)))) ++at;
  };
  if (blanks) {
    skipPadding();
    if (at == length) return;
  }
  for (;;) {
    while (at < length && isPadding(line[at], separator)) ++at;
    FieldSpan field;
    if (at < length && line[at] == '"') {
      // A quoted field: its text is moved down over the quotes, in place,
      // a doubled quote becoming one.
      ++at;
      field.start = at;
      size_t to = at;
      bool closed = false;
      while (at < length) {
        if (line[at] == '"') {
          if (at + 1 < length && line[at + 1] == '"') {
            line[to++] = '"';
            at += 2;
            continue;
          }
          ++at;
          closed = true;
          break;
        }
        line[to++] = line[at++];
      }
      field.length = to - field.start;
      if (!closed) {
        split.fault = SplitFault::openQuote;
        return;
      }
      while (at < length && isPadding(line[at], separator) && !separates(line[at], separator)) ++at;
      if (at < length && !separates(line[at], separator)) {
        split.fault = SplitFault::afterCloseQuote;
        return;
      }
    } else {
      field.start = at;
      while (at < length && !separates(line[at], separator)) ++at;
      size_t end = at;
      while (end > field.start && isPadding(line[end - 1], separator)) --end;
      field.length = end - field.start;
    }
    if (split.count < kMaxImportFields) split.fields[split.count] = field;
    ++split.count;
    if (field.length > 0) split.width = split.count;
    if (at == length) return;
    ++at;  // the separator
    if (blanks) {
      skipPadding();
      if (at == length) return;
    }
  }
}

namespace {

bool isBlank(char byte) { return byte == ' ' || byte == '\t'; }

// The marks of no value that data sources write on a day without a
// reading, in any case: pandas' and R's, a spreadsheet's, a central bank's.
constexpr const char* kNoValueMarks[] = {".", "-", "null", "nan", "na", "n/a", "#n/a"};

// The currency signs a price may carry: the dollar, the euro, the pound, the yen.
constexpr const char* kCurrencySigns[] = {"$", "\xE2\x82\xAC", "\xC2\xA3", "\xC2\xA5"};

// Whether a byte may begin or end a currency sign: a dollar, or a byte of
// UTF-8 beyond ASCII. Most fields hold none, and are passed at once.
bool mayBeCurrency(char byte) { return byte == '$' || static_cast<unsigned char>(byte) >= 0x80; }

// The bytes of a currency sign at `at`, or 0.
size_t currencyAt(const char* text, size_t length, size_t at) {
  if (at == length || !mayBeCurrency(text[at])) return 0;
  for (const char* sign : kCurrencySigns) {
    const size_t size = std::strlen(sign);
    if (length - at >= size && std::memcmp(text + at, sign, size) == 0) return size;
  }
  return 0;
}

// The bytes of a currency sign that ends the `length` bytes, or 0.
size_t currencyAtEnd(const char* text, size_t length) {
  if (length == 0 || !mayBeCurrency(text[length - 1])) return 0;
  for (const char* sign : kCurrencySigns) {
    const size_t size = std::strlen(sign);
    if (length >= size && std::memcmp(text + length - size, sign, size) == 0) return size;
  }
  return 0;
}

// Whether the digits and marks at `text` are a whole number grouped by
// thousands with `mark`: a first group of one to three digits that does
// not start with 0, then groups of three.
bool isGroupedByThousands(const char* text, size_t length, char mark) {
  size_t group = 0;
  bool first = true;
  for (size_t at = 0; at <= length; ++at) {
    if (at < length && isDigit(text[at])) {
      ++group;
      continue;
    }
    if (at < length && text[at] != mark) return false;
    if (first ? (group < 1 || group > 3 || text[0] == '0') : group != 3) return false;
    first = false;
    group = 0;
  }
  return true;
}

}  // namespace

TickField readTickField(const char* text, size_t length, Separator separator) {
  TickField field;
  size_t at = 0;
  size_t end = length;
  while (at < end && isBlank(text[at])) ++at;
  while (end > at && isBlank(text[end - 1])) --end;
  if (at == end) {
    field.reading = TickReading::noReading;
    return field;
  }
  // A mark of no value holds no digit: a number, as most fields are, is not
  // compared with each.
  if (!isDigit(text[at]) && !(end - at > 1 && isDigit(text[at + 1]))) {
    for (const char* mark : kNoValueMarks) {
      if (!fieldIsName(text + at, end - at, mark)) continue;
      field.reading = TickReading::noReading;
      return field;
    }
  }
  // A sign and a currency sign, in either order, or the currency sign at
  // the end ("$-5", "-$5", "5 €").
  bool negative = false;
  bool signed_ = false;
  bool currency = false;
  auto takeSign = [&] {
    if (signed_ || at == end || (text[at] != '+' && text[at] != '-')) return;
    negative = text[at] == '-';
    signed_ = true;
    ++at;
  };
  takeSign();
  if (const size_t size = currencyAt(text, end, at); size > 0) {
    currency = true;
    at += size;
    while (at < end && isBlank(text[at])) ++at;
  }
  takeSign();
  if (const size_t size = currencyAtEnd(text + at, end - at); size > 0 && !currency) {
    currency = true;
    end -= size;
    while (end > at && isBlank(text[end - 1])) --end;
  }
  // Digits and marks, a digit at each end.
  const char* body = text + at;
  const size_t bodyLength = end - at;
  size_t dots = 0;
  size_t commas = 0;
  size_t lastMark = bodyLength;
  for (size_t i = 0; i < bodyLength; ++i) {
    if (body[i] == '.' || body[i] == ',') {
      (body[i] == '.' ? dots : commas) += 1;
      lastMark = i;
    } else if (!isDigit(body[i])) {
      return field;
    }
  }
  if (bodyLength == 0 || !isDigit(body[0]) || !isDigit(body[bodyLength - 1])) return field;
  // Which mark is the decimal one, and whether the rest group thousands.
  char decimal = 0;
  bool thousands = false;
  bool ambiguous = false;
  const char last = lastMark < bodyLength ? body[lastMark] : 0;
  const char other = last == '.' ? ',' : '.';
  const size_t ofLast = last == '.' ? dots : commas;
  if (separator == Separator::comma) {
    // "." the decimal mark, "," a thousands separator before it.
    if (dots > 1 || (dots == 1 && last != '.')) return field;
    decimal = dots == 1 ? '.' : 0;
  } else if (dots > 0 && commas > 0) {
    if (ofLast != 1) return field;
    decimal = last;
  } else if (ofLast > 1) {
    field.decimalMark = other;  // a mark that groups thousands is not the decimal one
  } else if (ofLast == 1) {
    const size_t after = bodyLength - lastMark - 1;
    ambiguous = after == 3 && isGroupedByThousands(body, bodyLength, last);
    decimal = last;
  }
  // The marks before the decimal one group thousands, with the other mark.
  const size_t wholeLength = decimal != 0 ? lastMark : bodyLength;
  if (dots + commas > (decimal != 0 ? 1u : 0u)) {
    const char grouping = decimal == '.' ? ',' : decimal == ',' ? '.' : last;
    if (!isGroupedByThousands(body, wholeLength, grouping)) return field;
    thousands = true;
  }
  if (!ambiguous && decimal != 0 && separator != Separator::comma) field.decimalMark = decimal;
  // The whole part's value (from its significant digits, so that 0300 is
  // 300 as the dialogue takes it) and whether the fraction is all zeros.
  int64_t whole = 0;
  size_t significant = 0;
  for (size_t i = 0; i < wholeLength; ++i) {
    if (!isDigit(body[i])) continue;
    if (significant > 0 || body[i] != '0') ++significant;
    if (significant <= 6) whole = whole * 10 + (body[i] - '0');
  }
  const bool inRange = significant <= 6 && (negative ? -whole >= INT16_MIN : whole <= INT16_MAX);
  bool zeros = true;
  for (size_t i = wholeLength + 1; i < bodyLength; ++i) zeros = zeros && body[i] == '0';
  const int16_t value = inRange ? static_cast<int16_t>(negative ? -whole : whole) : 0;
  if (ambiguous && !currency) {
    field.reading = TickReading::ambiguous;
    field.mark = last;
    field.tick = value;
    field.wholeIfDecimal = zeros && inRange;
    return field;
  }
  field.fraction = !zeros;
  field.reading = currency    ? TickReading::currency
                  : thousands ? TickReading::thousands
                  : !zeros    ? TickReading::fraction
                  : !inRange  ? TickReading::outOfRange
                              : TickReading::ok;
  field.tick = value;
  return field;
}

TickReading settleAmbiguous(const TickField& field, char columnMark) {
  if (columnMark == 0) return TickReading::ambiguous;
  if (columnMark != field.mark) return TickReading::thousands;
  return field.wholeIfDecimal ? TickReading::ok : TickReading::fraction;
}

// Looser than readImportTick: "5." and ".5" pass, but a sign or a point without a digit does not.
bool looksLikeNumber(const char* text, size_t length) {
  size_t at = 0;
  if (at < length && (text[at] == '+' || text[at] == '-')) ++at;
  size_t digits = 0;
  while (at < length && isDigit(text[at])) ++at, ++digits;
  if (at < length && text[at] == '.') {
    ++at;
    while (at < length && isDigit(text[at])) ++at, ++digits;
  }
  return digits > 0 && at == length;
}

bool isHeaderLine(const char* line, const SplitLine& split, const DateRules& rules) {
  const size_t kept = split.count < kMaxImportFields ? split.count : kMaxImportFields;
  for (size_t i = 0; i < kept; ++i) {
    const char* text = line + split.fields[i].start;
    const size_t length = split.fields[i].length;
    if (hasFileDateForm(text, length, rules) || looksLikeNumber(text, length)) return false;
  }
  return split.width > 0;
}

bool fieldIsName(const char* text, size_t length, const char* name) {
  size_t at = 0;
  for (; at < length && name[at] != '\0'; ++at) {
    char byte = text[at];
    if (byte >= 'A' && byte <= 'Z') byte = static_cast<char>(byte - 'A' + 'a');
    char wanted = name[at];
    if (wanted >= 'A' && wanted <= 'Z') wanted = static_cast<char>(wanted - 'A' + 'a');
    if (byte != wanted) return false;
  }
  // Both must end together, so "tick" matches neither "ticks" nor "tic".
  return at == length && name[at] == '\0';
}
