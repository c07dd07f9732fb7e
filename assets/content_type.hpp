// The content type an asset is served with.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace orvane::assets {

// The body's own signature decides; the request path's extension only when the bytes show no
// known type or plain text; a path without a known extension counts as HTML.
std::string content_type_for(std::span<const std::uint8_t> body, std::string_view request_path);

}  // namespace orvane::assets
