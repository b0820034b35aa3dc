// Code page 437 and Unicode both ways: screen bytes and host text (UTF-8).
#pragma once
#include <cstdint>
#include <string>

namespace pc {

// The Unicode character each code stands for; codes below 20h and 7Fh as their pictures.
extern const char32_t Cp437Unicode[256];

// Byte for a Unicode character; false when code page 437 lacks it. Control characters
// (below 20h, and 7Fh) map to themselves.
bool UnicodeToCp437(char32_t u, uint8_t& code);
// Decodes the UTF-8 character at s[i] and moves i past it. A sequence that is cut off,
// overlong, a surrogate or beyond U+10FFFF is false and moves i on by its first byte only, so
// the bytes after a bad one still decode.
bool NextCodePoint(const std::string& s, size_t& i, char32_t& u);
// UTF-8 text to code page 437; a character the code page lacks becomes "?".
std::string Utf8ToCp437(const std::string& utf8);
// Code page 437 to UTF-8, codes below 20h as their pictures.
std::string Cp437ToUtf8(const std::string& cp437);

}  // namespace pc
