#include "assets/utf8_text.hpp"

#include <cstddef>
#include <cstdint>

namespace orvane::assets {
namespace {

constexpr std::string_view replacement_character = "\xEF\xBF\xBD";

// Length of the well-formed sequence that `lead` starts, and the allowed range of the byte after
// it (the ranges that rule out overlong forms, surrogates and values past U+10FFFF); 0 for a byte
// that cannot start a sequence.
struct SequenceShape {
  std::size_t length;
  std::uint8_t second_low, second_high;
};

SequenceShape shape_of(std::uint8_t lead) {
  if (lead < 0x80) return {1, 0, 0};
  if (lead >= 0xC2 && lead <= 0xDF) return {2, 0x80, 0xBF};
  if (lead == 0xE0) return {3, 0xA0, 0xBF};
  if (lead == 0xED) return {3, 0x80, 0x9F};
  if (lead >= 0xE1 && lead <= 0xEF) return {3, 0x80, 0xBF};
  if (lead == 0xF0) return {4, 0x90, 0xBF};
  if (lead >= 0xF1 && lead <= 0xF3) return {4, 0x80, 0xBF};
  if (lead == 0xF4) return {4, 0x80, 0x8F};
  return {0, 0, 0};
}

}  // namespace

std::string utf8_lossy(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto lead = static_cast<std::uint8_t>(bytes[i]);
    const SequenceShape shape = shape_of(lead);
    if (shape.length == 1) {
      text.push_back(bytes[i++]);
      continue;
    }
    if (shape.length == 0) {
      text.append(replacement_character);
      ++i;
      continue;
    }
    // Count how far the sequence stays well formed; a broken one is replaced as a whole prefix.
    std::size_t good = 1;
    while (good < shape.length && i + good < bytes.size()) {
      const auto byte = static_cast<std::uint8_t>(bytes[i + good]);
      const std::uint8_t low = good == 1 ? shape.second_low : 0x80;
      const std::uint8_t high = good == 1 ? shape.second_high : 0xBF;
      if (byte < low || byte > high) break;
      ++good;
    }
    if (good == shape.length) {
      text.append(bytes.substr(i, good));
    } else {
      text.append(replacement_character);
    }
    i += good;
  }
  return text;
}

}  // namespace orvane::assets
