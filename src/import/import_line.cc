#include "import/import_line.h"

#include "text/decimal.h"

namespace {

bool isDigit(char byte) { return byte >= '0' && byte <= '9'; }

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
  bool semicolon = false;
  bool tab = false;
  for (size_t at = 0; at < length; ++at) {
    if (line[at] == ',') return Separator::comma;
    semicolon = semicolon || line[at] == ';';
    tab = tab || line[at] == '\t';
  }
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

TickReading readImportTick(const char* text, size_t length, int16_t& tick) {
  // A fraction of zeros is taken off; then the typed tick's rule holds.
  size_t end = length;
  while (end > 0 && (text[end - 1] == ' ' || text[end - 1] == '\t')) --end;
  size_t point = 0;
  while (point < end && text[point] != '.') ++point;
  if (point < end) {
    bool zeros = point + 1 < end;
    bool digits = point + 1 < end;
    for (size_t at = point + 1; at < end; ++at) {
      zeros = zeros && text[at] == '0';
      digits = digits && isDigit(text[at]);
    }
    const bool wholePart = point > 0 && isDigit(text[point - 1]);
    if (!zeros)
      return digits && wholePart && readTickInput(text, point, tick) ? TickReading::fraction : TickReading::notATick;
    end = point;
  }
  return readTickInput(text, end, tick) ? TickReading::ok : TickReading::notATick;
}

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

bool isHeaderLine(const char* line, const SplitLine& split) {
  const size_t kept = split.count < kMaxImportFields ? split.count : kMaxImportFields;
  for (size_t i = 0; i < kept; ++i) {
    const char* text = line + split.fields[i].start;
    const size_t length = split.fields[i].length;
    if (hasAnyDateForm(text, length) || looksLikeNumber(text, length)) return false;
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
  return at == length && name[at] == '\0';
}
