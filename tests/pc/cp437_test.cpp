// Code page 437 against Unicode both ways, and UTF-8 text in and out.
#include <gtest/gtest.h>

#include <string>

#include "pc/cp437.h"

namespace {
// The cast to char keeps the low eight bits, so 0x84 becomes the single byte 0x84 even where char
// is signed.
std::string Byte(int code) { return std::string(1, static_cast<char>(code)); }
}  // namespace

TEST(Cp437, EveryCodeFrom01hRoundTripsThroughUtf8) {
  // Code 0 is left out here and checked in the control character test below, in both directions.
  for (int code = 0x01; code <= 0xFF; code++) {
    std::string utf8 = pc::Cp437ToUtf8(Byte(code));
    EXPECT_EQ(pc::Utf8ToCp437(utf8), Byte(code)) << std::hex << code;
    uint8_t back = 0;
    EXPECT_TRUE(pc::UnicodeToCp437(pc::Cp437Unicode[code], back)) << std::hex << code;
    EXPECT_EQ(back, code);
  }
}

TEST(Cp437, CharactersMapToTheirCodes) {
  struct Case {
    const char* utf8;
    int code;
  };
  const Case cases[] = {
      {"ä", 0x84}, {"ö", 0x94}, {"ü", 0x81}, {"Ä", 0x8E}, {"Ö", 0x99}, {"Ü", 0x9A},
      {"ß", 0xE1}, {"╔", 0xC9}, {"☺", 0x01}, {"▼", 0x1F}, {"⌂", 0x7F}, {"\u00A0", 0xFF},
      {"A", 0x41}, {"░", 0xB0}, {"■", 0xFE}, {"§", 0x15}, {"₧", 0x9E}, {"ⁿ", 0xFC},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pc::Utf8ToCp437(c.utf8), Byte(c.code)) << c.utf8;
    EXPECT_EQ(pc::Cp437ToUtf8(Byte(c.code)), c.utf8) << c.utf8;
  }
}

TEST(Cp437, ControlCharactersMapToThemselvesAndShowAsPictures) {
  for (char32_t u : {U'\0', U'\x01', U'\x1B', U'\x1F', U'\x7F'}) {
    // 0xAA is none of the expected codes, so a call that returns true without storing a code fails
    // the next check.
    uint8_t code = 0xAA;
    EXPECT_TRUE(pc::UnicodeToCp437(u, code));
    EXPECT_EQ(code, u);
  }
  // The two directions differ for control codes: U+001B is stored as byte 0x1B, but that byte
  // reads back as the arrow it shows on screen.
  EXPECT_EQ(pc::Cp437ToUtf8("\x1B\x7F"), "←⌂");
  EXPECT_EQ(pc::Cp437ToUtf8(std::string(1, '\0')), std::string(1, '\0'));
}

TEST(Cp437, WhatTheCodePageLacksBecomesAQuestionMark) {
  struct Case {
    const char* utf8;
    const char* cp437;
  };
  // A whole character outside the page costs one question mark, however many bytes it has, while a
  // malformed sequence costs one for each rejected byte. The byte after a cut-off lead is read
  // afresh, so \xC3x keeps its x.
  const Case cases[] = {
      {"€", "?"},
      {"a€b", "a?b"},
      {"\xFF", "?"},                // never a UTF-8 byte
      {"\xC3", "?"},                // cut off
      {"\xC3x", "?x"},              // continuation missing
      {"\xC0\x80", "??"},           // overlong NUL
      {"\xED\xA0\x80", "???"},      // surrogate
      {"\xF4\x90\x80\x80", "????"},  // beyond U+10FFFF
      {"😀", "?"},
  };
  for (const Case& c : cases) EXPECT_EQ(pc::Utf8ToCp437(c.utf8), c.cp437) << c.utf8;
  uint8_t code;
  EXPECT_FALSE(pc::UnicodeToCp437(U'€', code));
}
