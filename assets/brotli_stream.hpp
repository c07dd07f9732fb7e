// Decoding one stored Brotli stream into a fresh buffer.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace orvane::assets {

// The decoded bytes of exactly one complete stream; nothing when the input is damaged: the
// decoder reports an error, the input ends while the stream still wants more, or bytes follow
// the end of the stream. A damaged stream never yields partial data.
std::optional<std::vector<std::uint8_t>> brotli_decompress(std::span<const std::uint8_t> compressed);

}  // namespace orvane::assets
