// Answering one request for the application's own origin from an asset source.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/result.hpp"
#include "assets/asset_source.hpp"

namespace orvane::assets {

struct ResolvedAsset {
  std::vector<std::uint8_t> body;  // decompressed; for an HTML asset the UTF-8-repaired text
  std::string matched_key;         // the table key that answered
  std::string request_path;        // as derived from the request URL, before any key is formed
  std::string content_type;
};

// Looks the request up through the four fallback keys. The error text is the body of the
// failure answer: "asset not found: " + the request path.
Result<ResolvedAsset> resolve_asset(const AssetSource& source, std::string_view request_url);

struct HeaderField {
  std::string name;
  std::string value;
};

struct AssetResponse {
  int status = 200;
  std::string content_type;
  std::vector<HeaderField> header_fields;  // in the order they are sent
  std::vector<std::uint8_t> body;
};

// The complete answer to `request_url`: 200 with the asset, or 500 "text/plain" with the failure
// text. Every answer carries "access-control-allow-origin" = `origin_text`. Never throws for a
// failure of the lookup or of building the answer; those become the 500 answer.
AssetResponse respond_to_asset_request(const AssetSource& source, std::string_view request_url,
                                       std::string_view origin_text);

}  // namespace orvane::assets
