/*
 * Encodes each four-byte group, read big-endian, as five characters of z85_alphabet; input whose
 * length is not a multiple of four gives nothing.
 */
#include "app/z85.hpp"

namespace orvane {

std::optional<std::string> z85_encode(std::span<const std::uint8_t> bytes) {
  if (bytes.size() % 4 != 0) return std::nullopt;
  std::string text;
  text.reserve(bytes.size() / 4 * 5);
  for (std::size_t offset = 0; offset < bytes.size(); offset += 4) {
    std::uint32_t word = (std::uint32_t{bytes[offset]} << 24) | (std::uint32_t{bytes[offset + 1]} << 16) |
                         (std::uint32_t{bytes[offset + 2]} << 8) | std::uint32_t{bytes[offset + 3]};
    char group[5];
    // Filling from position 4 downward puts the most significant base-85 digit first.
    for (int position = 4; position >= 0; --position) {
      group[position] = z85_alphabet[word % 85];
      word /= 85;
    }
    text.append(group, 5);
  }
  return text;
}

}  // namespace orvane
