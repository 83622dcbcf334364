#include "platform/utf.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One character of each class the paths meet: ASCII, Latin, Cyrillic, Greek, CJK, kana, the last
// plane-0 characters around the surrogates, and characters beyond plane 0 (surrogate pairs).
struct RoundTrip {
  const char* label;
  std::u16string utf16;
  std::string utf8;
};

TEST(Utf, RoundTripsEveryCharacterClass) {
  const RoundTrip cases[] = {
      {"ascii", u"C:\\Zem\\race.rpy", "C:\\Zem\\race.rpy"},
      {"latin", u"\u00DCberholung \u0141ukasz", "\xC3\x9C" "berholung \xC5\x81ukasz"},
      {"cyrillic", u"\u0413\u043E\u043D\u043A\u0430", "\xD0\x93\xD0\xBE\xD0\xBD\xD0\xBA\xD0\xB0"},
      {"greek", u"\u0391\u03C9", "\xCE\x91\xCF\x89"},
      {"kana", u"\u30EC\u30FC\u30B9", "\xE3\x83\xAC\xE3\x83\xBC\xE3\x82\xB9"},
      {"cjk", u"\u6771\u4EAC", "\xE6\x9D\xB1\xE4\xBA\xAC"},
      {"edges of the BMP", u"\u007F\u0080\u07FF\u0800\uD7FF\uE000\uFFFD\uFFFF",
       "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80\xEF\xBF\xBD\xEF\xBF\xBF"},
      {"surrogate pairs", u"\U0001F3C1\U00010000\U0010FFFF",
       "\xF0\x9F\x8F\x81\xF0\x90\x80\x80\xF4\x8F\xBF\xBF"},
      {"empty", u"", ""},
  };
  for (const RoundTrip& c : cases) {
    SCOPED_TRACE(c.label);
    std::string utf8;
    ASSERT_TRUE(utf16ToUtf8(c.utf16, utf8));
    EXPECT_EQ(utf8, c.utf8);
    std::u16string utf16;
    ASSERT_TRUE(utf8ToUtf16(utf8, utf16));
    EXPECT_EQ(utf16, c.utf16);
    EXPECT_EQ(utf16Length(c.utf8), c.utf16.size());
  }
}

TEST(Utf, RefusesBrokenSurrogates) {
  const std::u16string broken[] = {
      {u'a', char16_t(0xD800)},                    // high surrogate at the end
      {char16_t(0xDC00), u'a'},                    // low surrogate alone
      {char16_t(0xD83C), u'a', char16_t(0xDFC1)},  // pair split by another unit
      {char16_t(0xDFC1), char16_t(0xD83C)},        // pair in the wrong order
      {char16_t(0xD800), char16_t(0xD800)},        // two highs
  };
  for (const std::u16string& text : broken) {
    std::string out = "stale";
    EXPECT_FALSE(utf16ToUtf8(text, out));
    EXPECT_EQ(out, "");
  }
}

TEST(Utf, RefusesMalformedUtf8) {
  const std::string malformed[] = {
      "\x80",              // continuation without a lead
      "a\xC3",             // cut sequence
      "\xE3\x83",          // cut three-byte sequence
      "\xC0\xAF",          // overlong "/"
      "\xE0\x80\xAF",      // overlong "/" in three bytes
      "\xED\xA0\x80",      // a surrogate code point
      "\xF4\x90\x80\x80",  // above U+10FFFF
      "\xE9t\xE9",         // Windows-1252 bytes are not UTF-8
      "\xFF",
  };
  for (const std::string& text : malformed) {
    std::u16string out = u"stale";
    EXPECT_FALSE(utf8ToUtf16(text, out)) << text;
    EXPECT_EQ(out, u"");
    EXPECT_EQ(utf16Length(text), text.size()) << "each malformed byte counts as a unit";
  }
}

TEST(Utf, PrefixWithinUnitsNeverSplitsACharacter) {
  const std::string text = "a\xD0\x93\xF0\x9F\x8F\x81z";  // a, one 2-byte, one pair (2 units), z
  EXPECT_EQ(utf8PrefixWithin(text, 0), 0u);
  EXPECT_EQ(utf8PrefixWithin(text, 1), 1u);
  EXPECT_EQ(utf8PrefixWithin(text, 2), 3u);
  EXPECT_EQ(utf8PrefixWithin(text, 3), 3u);  // the pair needs two units
  EXPECT_EQ(utf8PrefixWithin(text, 4), 7u);
  EXPECT_EQ(utf8PrefixWithin(text, 99), text.size());
}

TEST(Utf, Windows1252BytesAsCodePoints) {
  EXPECT_EQ(windows1252CodePoint('A'), uint32_t('A'));
  EXPECT_EQ(windows1252CodePoint(0x80), 0x20ACu);  // euro sign
  EXPECT_EQ(windows1252CodePoint(0x8A), 0x0160u);
  EXPECT_EQ(windows1252CodePoint(0x9F), 0x0178u);
  for (uint8_t unassigned : {0x81, 0x8D, 0x8F, 0x90, 0x9D}) EXPECT_EQ(windows1252CodePoint(unassigned), unassigned);
  EXPECT_EQ(windows1252CodePoint(0xE9), 0xE9u);
  char bytes[4];
  ASSERT_EQ(encodeUtf8(0x20AC, bytes), 3u);
  EXPECT_EQ(std::string(bytes, 3), "\xE2\x82\xAC");
}

}  // namespace
