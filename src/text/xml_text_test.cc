/*
 * Runs putXmlText into a small buffer without a drain and compares the bytes put. The first test
 * gives ample room and looks at what is escaped or replaced; the second gives just too little or
 * just enough room and looks at where the text stops.
 */
#include "text/xml_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {
// Sets the writer's room directly instead of through writerOver, so a test can choose it to the
// byte; it must not exceed the 64 bytes of the buffer.
std::string xmlOf(const std::string& text, size_t room) {
  char buffer[64];
  TextWriter writer{buffer, room, 0, nullptr};
  putXmlText(writer, reinterpret_cast<const unsigned char*>(text.data()), text.size());
  return std::string(buffer, writer.length);
}
}  // namespace

TEST(PutXmlText, EscapesMarkupAndShowsWhatXmlCannotHoldAsAQuestionMark) {
  struct Case {
    const char* name;
    std::string text;
    std::string xml;
  } cases[] = {
      {"plain", "01/02/93", "01/02/93"},
      {"markup", "a&b<c>d\"e'f", "a&amp;b&lt;c&gt;d&quot;e&apos;f"},
      {"control bytes and DEL",
       std::string("a\0b\x01\t\n\x1F\x7F"
                   "c",
                   9),
       "a?b?????c"},
      {"two, three and four bytes", "\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x93\x88", "\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x93\x88"},
      {"C1 characters are characters", "\xC2\x85", "\xC2\x85"},
      {"the last code point", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
      {"overlong two bytes", "\xC0\xAF\xC1\xBF", "????"},
      {"overlong three bytes", "\xE0\x80\xAF", "???"},
      {"overlong four bytes", "\xF0\x80\x80\xAF", "????"},
      {"surrogates", "\xED\xA0\x80\xED\xBF\xBF", "??????"},
      {"U+FFFE and U+FFFF", "\xEF\xBF\xBE\xEF\xBF\xBF", "??????"},
      {"U+FFFD stays", "\xEF\xBF\xBD", "\xEF\xBF\xBD"},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80\xF5\x80", "??????"},
      {"a sequence cut at the end", "ab\xE2\x82", "ab??"},
      {"a sequence cut by another byte", "\xE2\x82x", "??x"},
      {"a lone continuation byte", "\x80\xBF", "??"},
      {"bytes that begin nothing", "\xF8\xFF", "??"},
  };
  for (const Case& c : cases) EXPECT_EQ(xmlOf(c.text, 63), c.xml) << c.name;
}

TEST(PutXmlText, WhatDoesNotFitIsLeftOffWhole) {
  // Never half an escape or half a character, and nothing after one left off.
  EXPECT_EQ(xmlOf("ab&c", 6), "ab");
  // Two letters and the five bytes of "&amp;" fill the room exactly, and "c" finds none left.
  EXPECT_EQ(xmlOf("ab&c", 7), "ab&amp;");
  // After "a" two bytes are free, too few for the euro sign. The "b" would fit, but putting it
  // would leave a gap in the text, so the call ends there.
  EXPECT_EQ(xmlOf("a\xE2\x82\xAC"
                  "b",
                  3),
            "a");
  EXPECT_EQ(xmlOf("a\xE2\x82\xAC"
                  "b",
                  4),
            "a\xE2\x82\xAC");
}
