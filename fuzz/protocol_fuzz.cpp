// The rooms' messages on arbitrary bytes, as the server reads what a client sends and an editor
// reads what the server sends: every message the reader takes is written back byte for byte by
// the writer (there is one way to write each), and a frame of several lines reads line by line.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "joint/protocol.h"

namespace {

std::string Written(const joint::Message& m) {
  switch (m.kind) {
    case joint::Kind::Join: return joint::Encode(m.join);
    case joint::Kind::Change: return joint::Encode(m.change);
    case joint::Kind::Cursor: return joint::Encode(m.cursor);
    case joint::Kind::Welcome: return joint::Encode(m.welcome);
    case joint::Kind::Ordered: return joint::Encode(m.ordered);
    case joint::Kind::OtherCursor: return joint::Encode(m.other);
    case joint::Kind::Members: return joint::Encode(m.members);
    case joint::Kind::Bad: break;
  }
  return {};
}

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  joint::Message m = joint::Parse(text);
  if (m.kind != joint::Kind::Bad) {
    Check(Written(m) == text);
    for (const joint::Cell& c : m.kind == joint::Kind::Change ? m.change.cells : m.ordered.cells)
      Check(c.x < joint::MaxCols && c.y < joint::MaxRows && c.fore < 8 && c.back < 8);
  }
  size_t lines = 0;
  joint::EachMessage(text, [&](const joint::Message&) { lines++; });
  Check(lines >= (size ? 1 : 0));
  return 0;
}
