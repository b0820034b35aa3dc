// Placeholder until the generated font tables land.
#include "platform/font.h"

namespace pc {
const uint8_t Font8x8[256][8] = {};
const uint8_t Font8x14[256][14] = {};
}  // namespace pc
