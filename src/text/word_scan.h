// Words and fields by the rules of "%Ns": splitting a line into words as a
// "%Ns %Ns ..." scan does, and writing a text right-aligned in a field. White
// space (blank, tab, LF, VT, FF, CR) separates words, any amount of it, none
// included; every other byte, 80h to FFh too, belongs to a word; a word
// longer than its width is cut there and its rest becomes the next word.
// The tick log's fast reader (ticklog/tick_fields.h) splits short lines by
// the same rule with bit masks; a change here must be made there too.
#pragma once

#include <cstddef>

// Blank, tab, LF, VT, FF, CR: the white space of the reading rules.
constexpr bool isBlankByte(unsigned char byte) { return byte == ' ' || (byte >= '\t' && byte <= '\r'); }

namespace word_scan {

// What a byte is to the scan: part of a word, white space, or the end.
enum ByteClass : unsigned char { kWord, kBlank, kEnd };
struct ByteClasses {
  ByteClass of[256] = {};
  constexpr ByteClasses() {
    of[0] = kEnd;
    for (int byte = 1; byte < 256; ++byte) of[byte] = isBlankByte(static_cast<unsigned char>(byte)) ? kBlank : kWord;
  }
};
inline constexpr ByteClasses kClasses;

}  // namespace word_scan

// A word of a text: where it starts and how many bytes it holds, uncut.
struct TextWord {
  const unsigned char* start;
  size_t length;  // 0: the text ended before a word
};

// The word at `at`, after any white space; the text ends at its zero byte.
// The next word is looked for from start + length.
inline TextWord findWord(const unsigned char* at) {
  using word_scan::kClasses;
  while (kClasses.of[*at] == word_scan::kBlank) ++at;
  size_t length = 0;
  while (kClasses.of[at[length]] == word_scan::kWord) ++length;
  return {at, length};
}

// Takes the word at `at` (after any white space), at most `width` bytes,
// into `out` with a zero; returns where the scan goes on, or nullptr when
// the text ends before a word.
template <size_t width>
inline const unsigned char* takeWord(const unsigned char* at, char* out) {
  const TextWord word = findWord(at);
  if (word.length == 0) return nullptr;
  const size_t taken = word.length < width ? word.length : width;
  for (size_t i = 0; i < taken; ++i) out[i] = static_cast<char>(word.start[i]);
  out[taken] = '\0';
  return word.start + taken;
}

// Fills the fields in order from `text` with words of at most `widths`
// bytes each, zero-terminated; stops at the end of the text (or a zero
// byte), leaving the fields it does not reach untouched. Returns the number
// filled.
template <size_t... widths>
inline int scanWords(const char* text, char* const (&fields)[sizeof...(widths)]) {
  const unsigned char* at = reinterpret_cast<const unsigned char*>(text);
  int filled = 0;
  // Each word in turn, until one finds the text ended.
  ((at = takeWord<widths>(at, fields[filled]), at != nullptr && ++filled) && ...);
  return filled;
}

// Copies a text of at most `width` characters into the `width` columns at
// `field`, right-aligned (as "%Ns" writes it); the field already holds blanks.
inline void rightAlign(char* field, size_t width, const char* text) {
  size_t length = 0;
  while (length < width && text[length] != '\0') ++length;
  char* to = field + width - length;
  for (size_t i = 0; i < length; ++i) to[i] = text[i];
}
