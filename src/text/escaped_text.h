// A word from outside the program (the command line, a file being read) as
// a message shows it: nothing in it may steer the terminal or hide what it
// is. Each control byte (C0, DEL), each C1 control character (U+0080 to
// U+009F, which some terminals obey as they do ESC) and each byte that does
// not begin a whole, well-formed UTF-8 character (utf8.h) shows as a
// "\x1b"-style escape, two lowercase hex digits per byte; every other
// character shows as itself. At most `limit` characters show (an escaped
// byte counts as one), then "..." when the word goes on, so a word of
// 100,000 bytes cannot flood the message.
#pragma once

#include <cstddef>

#include "text/text_writer.h"
#include "text/utf8.h"

// The characters of a quoted word that a message shows, and of the name of
// a file or a folder, which may be a long path.
constexpr size_t kShownCharacters = 60;
constexpr size_t kShownNameCharacters = 240;

inline void putEscaped(TextWriter& writer, const char* text, size_t length, size_t limit = kShownCharacters) {
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);
  size_t at = 0;
  for (size_t shown = 0; at < length && shown < limit; ++shown) {
    char32_t code = 0;
    const size_t count = decodeUtf8(bytes + at, length - at, code);
    const bool control = count == 0 || code < 0x20 || code == 0x7F || (code >= 0x80 && code <= 0x9F);
    if (!control) {
      put(writer, text + at, count);
      at += count;
      continue;
    }
    // A C1 character is escaped byte by byte, as it stands in the word.
    const size_t escaped = count == 0 ? 1 : count;
    for (size_t i = 0; i < escaped; ++i) {
      char escape[4] = {'\\', 'x'};
      putHexDigits(escape + 2, bytes[at + i], 2, true);
      put(writer, escape, sizeof escape);
    }
    at += escaped;
  }
  if (at < length) put(writer, "...");
}

inline void putEscaped(TextWriter& writer, const char* text) {
  size_t length = 0;
  while (text[length] != '\0') ++length;
  putEscaped(writer, text, length);
}

// A word between single quotes, 'WORD', as every message quotes one, its
// text escaped by putEscaped.
inline void putQuoted(TextWriter& writer, const char* text, size_t length) {
  putByte(writer, '\'');
  putEscaped(writer, text, length);
  putByte(writer, '\'');
}
inline void putQuoted(TextWriter& writer, const char* word) {
  putByte(writer, '\'');
  putEscaped(writer, word);
  putByte(writer, '\'');
}
