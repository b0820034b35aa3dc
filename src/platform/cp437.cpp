// Placeholder: ASCII only until the full table lands.
#include "platform/cp437.h"

namespace pc {
const char32_t Cp437Unicode[256] = {};

bool UnicodeToCp437(char32_t u, uint8_t& code) {
  if (u < 0x80) {
    code = static_cast<uint8_t>(u);
    return true;
  }
  return false;
}

std::string Utf8ToCp437(const std::string& utf8) { return utf8; }
std::string Cp437ToUtf8(const std::string& cp437) { return cp437; }
}  // namespace pc
