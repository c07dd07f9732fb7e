/*
 * Checks raw pixel buffers before they become an RgbaImage, and recognizes encoded images by their
 * leading bytes so that a decoder name can be chosen.
 */
#include "shell/groups/rgba_image.hpp"

#include <algorithm>

namespace orvane::shell::groups {

Result<RgbaImage> make_rgba_image(std::vector<std::uint8_t> rgba, std::uint64_t width, std::uint64_t height) {
  // The sides are checked before the product is taken, so width × height × 4 is at most 2³⁰ and
  // both sides fit the uint32 fields. For example, 2 × 3 needs 24 bytes.
  if (width == 0 || height == 0 || width > max_image_side || height > max_image_side)
    return make_error("image sides must be from 1 to " + std::to_string(max_image_side) + " pixels, not " +
                      std::to_string(width) + " × " + std::to_string(height));
  const std::uint64_t expected = width * height * 4;
  if (rgba.size() != expected)
    return make_error("an RGBA image of " + std::to_string(width) + " × " + std::to_string(height) +
                      " needs " + std::to_string(expected) + " bytes, not " + std::to_string(rgba.size()));
  RgbaImage image;
  image.width = static_cast<std::uint32_t>(width);
  image.height = static_cast<std::uint32_t>(height);
  image.rgba = std::move(rgba);
  return image;
}

std::optional<ImageFormat> sniff_image_format(std::span<const std::uint8_t> bytes) {
  const auto starts_with = [&](std::initializer_list<std::uint8_t> signature) {
    // A buffer shorter than a signature never matches it.
    return bytes.size() >= signature.size() && std::equal(signature.begin(), signature.end(), bytes.begin());
  };
  if (starts_with({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A})) return ImageFormat::png;
  if (starts_with({0xFF, 0xD8, 0xFF})) return ImageFormat::jpeg;
  // Reserved word 0, type 1 (icon), then at least one entry.
  if (starts_with({0x00, 0x00, 0x01, 0x00}) && bytes.size() >= 6 && (bytes[4] | bytes[5]) != 0)
    return ImageFormat::ico;
  // Anything else, including an empty span, is unknown and gives nothing.
  return std::nullopt;
}

std::string_view image_format_name(ImageFormat format) {
  switch (format) {
    case ImageFormat::png:
      return "png";
    case ImageFormat::jpeg:
      return "jpeg";
    case ImageFormat::ico:
      return "ico";
  }
  // Reached only for a value outside the three named ones.
  return "";
}

}  // namespace orvane::shell::groups
