/*
 * Checks how putEscaped and putQuoted show a word from outside. The tests write through a
 * TextWriter over a stack buffer and compare the exact bytes it then holds: which bytes turn into
 * escapes, where the sixty-character limit cuts, and how the quotes enclose the result.
 */
#include "text/escaped_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {
std::string escapedOf(const std::string& text) {
  // The writer has no sink, so a longer result would be cut silently; the longest here is 243
  // bytes.
  char buffer[1024];
  TextWriter writer = writerOver(buffer);
  putEscaped(writer, text.data(), text.size());
  return std::string(buffer, writer.length);
}
}  // namespace

TEST(PutEscaped, ShowsWhatCouldSteerTheTerminalAsEscapes) {
  struct Case {
    const char* name;
    // A std::string can hold a zero byte inside. Some literals below are split because a hex
    // escape takes in every hex digit after it, as "\x9b31m" would.
    std::string text;
    std::string shown;
  } cases[] = {
      {"plain", "chartx", "chartx"},
      {"empty", "", ""},
      {"a title sequence", "\x1b]0;owned\a", "\\x1b]0;owned\\x07"},
      {"a zero byte, CR, LF, Tab", std::string("a\0b\r\n\t", 6), "a\\x00b\\x0d\\x0a\\x09"},
      {"DEL", "\x7f", "\\x7f"},
      {"a C1 control, which some terminals obey",
       "\xc2\x9b"
       "31m",
       "\\xc2\\x9b31m"},
      {"C1's last and the first character after it", "\xc2\x9f\xc2\xa0", "\\xc2\\x9f\xc2\xa0"},
      {"two, three and four bytes", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x93\x88", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x93\x88"},
      {"a byte that is no UTF-8",
       "a\xff"
       "b",
       "a\\xffb"},
      {"an overlong form", "\xc0\xaf", "\\xc0\\xaf"},
      {"a surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
      {"a sequence cut at the end", "ab\xe2\x82", "ab\\xe2\\x82"},
      {"a backslash stays", "C:\\data\\x.csv", "C:\\data\\x.csv"},
  };
  for (const Case& c : cases) EXPECT_EQ(escapedOf(c.text), c.shown) << c.name;
}

TEST(PutEscaped, ShowsSixtyCharactersAndSaysWhenMoreFollow) {
  EXPECT_EQ(escapedOf(std::string(60, 'a')), std::string(60, 'a'));
  EXPECT_EQ(escapedOf(std::string(61, 'a')), std::string(60, 'a') + "...");
  EXPECT_EQ(escapedOf(std::string(100000, 'a')), std::string(60, 'a') + "...");
  // Characters count, not bytes: an escaped byte is one, so is a euro sign.
  std::string euros;
  for (int i = 0; i < 61; ++i) euros += "\xe2\x82\xac";
  EXPECT_EQ(escapedOf(euros), euros.substr(0, 180) + "...");
  // Each ESC shows as four bytes, so 60 make 240; one more adds just the three dots.
  EXPECT_EQ(escapedOf(std::string(60, '\x1b')).size(), 240u);
  EXPECT_EQ(escapedOf(std::string(61, '\x1b')).size(), 243u);
}

TEST(PutQuoted, QuotesTheWordAsItIsShown) {
  char buffer[128];
  TextWriter writer = writerOver(buffer);
  putQuoted(writer, "a\x1b]0b");
  // The length of 2 leaves off the d. The quote inside the word is not escaped, hence three in a
  // row in the result.
  putQuoted(writer, "c'd", 2);
  putQuoted(writer, "e\xff", 2);
  EXPECT_EQ(std::string(buffer, writer.length), "'a\\x1b]0b''c'''e\\xff'");
}
