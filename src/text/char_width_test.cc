/*
 * Checks characterColumns against hand-picked code points, then checks the tables it searches. The
 * first test covers its three answers, 0, 1 and 2. The second walks the tables themselves, since
 * the binary search trusts their order and would miss characters without any error if it were
 * broken.
 */
#include "text/char_width.h"

#include <gtest/gtest.h>

#include <iterator>

TEST(CharWidth, ColumnsOfCharacters) {
  struct Case {
    char32_t codePoint;
    int columns;
    const char* what;
  } cases[] = {
      {U'a', 1, "ASCII"},
      {0x00E9, 1, "e acute"},
      {0x00AD, 1, "soft hyphen, a format character that shows"},
      {0x0301, 0, "combining acute accent"},
      {0x20DD, 0, "combining enclosing circle"},
      {0x200B, 0, "zero width space"},
      {0x200D, 0, "zero width joiner"},
      {0xFEFF, 0, "zero width no-break space"},
      {0xFE0F, 0, "variation selector"},
      {0x0600, 1, "Arabic number sign, a prepended mark that shows"},
      {0x1160, 0, "Hangul jungseong filler, joins a syllable"},
      {0x11A8, 0, "Hangul jongseong, joins a syllable"},
      {0x1100, 2, "Hangul choseong"},
      {0xAC00, 2, "Hangul syllable"},
      {0x65E5, 2, "CJK ideograph"},
      {0x3099, 0, "combining kana voiced mark: wide block, but a mark"},
      {0x3000, 2, "ideographic space"},
      {0xFF21, 2, "fullwidth A"},
      {0xFF61, 1, "halfwidth ideographic full stop"},
      {0x1F600, 2, "emoji"},
      {0x2E80, 2, "CJK radical"},
      {0x9FFF, 2, "unassigned in the ideograph block: wide by default"},
      {0x2FFFD, 2, "unassigned in plane 2: wide by default"},
      {0x0378, 1, "unassigned elsewhere"},
      {0xE000, 1, "private use"},
      {0xE0001, 0, "language tag"},
      {0x10FFFF, 1, "the last code point"},
  };
  // EXPECT lets the remaining rows run after a failure, and `what` tells which row it was.
  for (const Case& c : cases) {
    EXPECT_EQ(characterColumns(c.codePoint), c.columns) << c.what;
  }
}

// The lookup halves the ranges: they must be in order, apart, and the two
// tables must not share a character.
TEST(CharWidth, TablesAreOrderedAndApart) {
  auto ordered = [](const CodePointRange* ranges, size_t count) {
    for (size_t i = 0; i < count; ++i) {
      if (ranges[i].first > ranges[i].last) return false;
      // The `+ 1` also refuses ranges that merely touch: after one ending at 10h, a range from 11h
      // fails and one from 12h passes.
      if (i > 0 && ranges[i].first <= ranges[i - 1].last + 1) return false;  // adjacent runs are merged
    }
    return true;
  };
  EXPECT_TRUE(ordered(kZeroWidthRanges, std::size(kZeroWidthRanges)));
  EXPECT_TRUE(ordered(kWideRanges, std::size(kWideRanges)));
  // characterColumns asks the zero-width table first, so a character in both would come out as 0
  // columns and its wide entry would go unnoticed.
  for (const CodePointRange& zero : kZeroWidthRanges) {
    for (const CodePointRange& wide : kWideRanges) {
      EXPECT_TRUE(zero.last < wide.first || wide.last < zero.first)
          << std::hex << static_cast<uint32_t>(zero.first) << " " << static_cast<uint32_t>(wide.first);
    }
  }
}
