// Text from the log as XML character data, for the chart.
#pragma once

#include <cstddef>
#include <cstring>

#include "text/text_writer.h"
#include "text/utf8.h"

// Puts the `length` bytes at `text` as XML character data: the markup
// characters escaped, and each byte that XML cannot hold as "?": a control
// byte, DEL, and every byte that does not begin a whole, well-formed UTF-8
// character (utf8.h: overlong forms, surrogates and a sequence cut short
// among them) or begins U+FFFE or U+FFFF. Each escape and each character
// goes whole; where one would not fit a writer without a sink, it and
// everything after it are left off.
inline void putXmlText(TextWriter& writer, const unsigned char* text, size_t length) {
  for (size_t at = 0; at < length;) {
    char32_t code = 0;
    size_t count = decodeUtf8(text + at, length - at, code);
    const char* piece = reinterpret_cast<const char*>(text + at);
    size_t pieceLength = count;
    if (count == 0 || code < 0x20 || code == 0x7F || code == 0xFFFE || code == 0xFFFF) {
      piece = "?";
      pieceLength = 1;
      count = 1;
    } else if (const char* escape = code == '&'    ? "&amp;"
                                    : code == '<'  ? "&lt;"
                                    : code == '>'  ? "&gt;"
                                    : code == '"'  ? "&quot;"
                                    : code == '\'' ? "&apos;"
                                                   : nullptr) {
      piece = escape;
      pieceLength = std::strlen(escape);
    }
    if (!fits(writer, pieceLength)) return;
    put(writer, piece, pieceLength);
    at += count;
  }
}
