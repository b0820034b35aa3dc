// TheDraw font files made in the tests, byte by byte as the font editor writes them: the
// signature, then each font's header and character data, a 00h closing each font's data but
// the last one's.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tdf {

constexpr uint8_t Outline = 0, Block = 1, Colour = 2;

// A glyph record: width, height, the lines joined by 0Dh, ended by 00h. Colour lines hold a
// character and its attribute by turns.
inline std::string Glyph(int width, int height, const std::vector<std::string>& lines) {
  std::string g{static_cast<char>(width), static_cast<char>(height)};
  for (size_t k = 0; k < lines.size(); k++) g += lines[k] + (k + 1 < lines.size() ? "\r" : "");
  return g + '\0';
}

// A colour line: each character of chars with the attribute attr.
inline std::string Coloured(const std::string& chars, uint8_t attr) {
  std::string s;
  for (char c : chars) s += std::string{c, static_cast<char>(attr)};
  return s;
}

struct Font {
  std::string Name;
  uint8_t Kind;
  int Spacing;
  std::vector<std::pair<char, std::string>> Glyphs;  // letter and its record
};

inline void Put16(std::string& s, size_t at, uint16_t v) {
  s[at] = static_cast<char>(v & 0xFF);
  s[at + 1] = static_cast<char>(v >> 8);
}

// One font's header (213 bytes) and data; the offsets follow the glyphs in order.
inline std::string FontBytes(const Font& f, bool last) {
  std::string data, head(213, '\0');
  head.replace(0, 4, "\x55\xAA\x00\xFF", 4);
  head[4] = static_cast<char>(f.Name.size());
  head.replace(5, f.Name.size(), f.Name);
  head[21] = static_cast<char>(f.Kind);
  head[22] = static_cast<char>(f.Spacing + 1);
  for (int i = 0; i < 94; i++) Put16(head, 25 + 2 * i, 0xFFFF);
  for (const auto& [letter, record] : f.Glyphs) {
    Put16(head, 25 + 2 * (static_cast<uint8_t>(letter) - 33), static_cast<uint16_t>(data.size()));
    data += record;
  }
  if (!last) data += '\0';
  Put16(head, 23, static_cast<uint16_t>(data.size()));
  return head + data;
}

inline std::string File(const std::vector<Font>& fonts) {
  std::string s = "\x13TheDraw FONTS file\x1A";
  for (size_t k = 0; k < fonts.size(); k++) s += FontBytes(fonts[k], k + 1 == fonts.size());
  return s;
}

}  // namespace tdf
