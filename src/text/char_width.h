// How many columns a terminal gives a character: 2 for East Asian wide and
// fullwidth characters, 0 for combining marks and other characters that
// join the one before them, 1 for every other. The ranges are in
// char_width_table.h, made from the Unicode data files by
// make_char_width_table.py. Control characters are the caller's business:
// they have no width of their own here.
#pragma once

#include <cstddef>

#include "text/char_width_table.h"

namespace char_width_detail {

template <size_t count>
constexpr bool inRanges(const CodePointRange (&ranges)[count], char32_t codePoint) {
  size_t low = 0;
  size_t high = count;
  while (low < high) {
    const size_t middle = low + (high - low) / 2;
    if (codePoint < ranges[middle].first) {
      high = middle;
    } else if (codePoint > ranges[middle].last) {
      low = middle + 1;
    } else {
      return true;
    }
  }
  return false;
}

}  // namespace char_width_detail

constexpr int characterColumns(char32_t codePoint) {
  // Nothing below the first combining marks takes other than one column.
  if (codePoint < kZeroWidthRanges[0].first) return 1;
  if (char_width_detail::inRanges(kZeroWidthRanges, codePoint)) return 0;
  if (char_width_detail::inRanges(kWideRanges, codePoint)) return 2;
  return 1;
}
