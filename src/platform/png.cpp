// Placeholder until the PNG code lands.
#include "platform/png.h"

namespace pc {
bool WriteIndexedPng(const std::string&, const uint8_t*, int, int) { return false; }
bool WriteScreenPng(const std::string&) { return false; }
bool ReadPngRgb(const std::string&, std::vector<uint32_t>&, int&, int&) { return false; }
}  // namespace pc
