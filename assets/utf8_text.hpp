// Turning arbitrary bytes into UTF-8 text the way browsers do: each broken sequence becomes U+FFFD.
#pragma once

#include <string>
#include <string_view>

namespace orvane::assets {

// Copies `bytes`, replacing every maximal ill-formed subsequence with one U+FFFD.
std::string utf8_lossy(std::string_view bytes);

}  // namespace orvane::assets
