// An image as pages hold it: straight-alpha RGBA pixels, rows top to bottom.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/result.hpp"
#include "shell/groups/resource_table.hpp"

namespace orvane::shell::groups {

struct RgbaImage final : Resource {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rgba;  // width × height × 4 bytes
};

// Largest side accepted for an image made from raw pixels.
inline constexpr std::uint32_t max_image_side = 16384;

// An image from raw pixels; fails unless both sides are 1 to max_image_side and `rgba` holds
// exactly width × height × 4 bytes.
Result<RgbaImage> make_rgba_image(std::vector<std::uint8_t> rgba, std::uint64_t width, std::uint64_t height);

// The encoded formats pages may hand in, told apart by their first bytes.
enum class ImageFormat { png, jpeg, ico };
std::optional<ImageFormat> sniff_image_format(std::span<const std::uint8_t> bytes);
std::string_view image_format_name(ImageFormat format);  // the decoder's name: "png", "jpeg", "ico"
inline constexpr std::string_view unsupported_image_text =
    "unsupported image format: PNG, JPEG and ICO images are read";

// Decoding, supplied by the platform layer.
struct ImageDecoder {
  std::function<Result<RgbaImage>(std::span<const std::uint8_t> bytes)> decode;
  std::function<Result<std::vector<std::uint8_t>>(const std::string& path)> read_file;
};

}  // namespace orvane::shell::groups
