/*
 * Takes words from a text in one forward pass, classing each byte through a table filled at
 * compile time.
 */
#include "ticklog/word_scan.h"

namespace {

// What a byte is to the scan: part of a word, white space, or the end.
enum ByteClass : unsigned char { kWord, kBlank, kEnd };
constexpr struct ByteClasses {
  ByteClass of[256] = {};
  constexpr ByteClasses() {
    // The zero is neither blank nor word, so both inner loops of scanWords stop at it.
    of[0] = kEnd;
    of[static_cast<unsigned char>(' ')] = kBlank;
    for (int blank = '\t'; blank <= '\r'; ++blank) of[blank] = kBlank;
  }
} kClasses;

}  // namespace

int scanWords(const char* text, char* const* fields, const size_t* widths, int count) {
  const unsigned char* at = reinterpret_cast<const unsigned char*>(text);
  for (int field = 0; field < count; ++field) {
    while (kClasses.of[*at] == kBlank) ++at;
    if (*at == 0) return field;
    char* out = fields[field];
    size_t taken = 0;
    while (taken < widths[field] && kClasses.of[at[taken]] == kWord) {
      out[taken] = static_cast<char>(at[taken]);
      ++taken;
    }
    // The zero can land at out[widths[field]], so a destination needs one byte more than its
    // width.
    out[taken] = '\0';
    at += taken;
  }
  return count;
}
