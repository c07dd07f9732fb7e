/*
 * Resolves a request URL to an asset and turns the outcome into a complete answer. resolve_asset
 * derives the request path, tries its lookup keys in order against the source, repairs HTML bodies
 * as UTF-8 and sniffs the content type. respond_to_asset_request wraps that in a 200 answer, or in
 * a 500 plain-text answer carrying the error text or an exception message.
 */
#include "assets/asset_response.hpp"

#include <exception>
#include <utility>

#include "assets/content_type.hpp"
#include "assets/request_path.hpp"
#include "assets/utf8_text.hpp"

namespace orvane::assets {
namespace {

constexpr std::string_view allow_origin_field = "access-control-allow-origin";

std::vector<std::uint8_t> as_bytes(std::string_view text) { return {text.begin(), text.end()}; }

AssetResponse failure_response(std::string_view message, std::string_view origin_text) {
  AssetResponse response;
  response.status = 500;
  response.content_type = "text/plain";
  response.header_fields = {{std::string(allow_origin_field), std::string(origin_text)},
                            {"content-type", response.content_type}};
  response.body = as_bytes(message);
  return response;
}

}  // namespace

Result<ResolvedAsset> resolve_asset(const AssetSource& source, std::string_view request_url) {
  std::string path = request_path(request_url);
  // The first key the source answers wins; a key that is absent or does not decode falls through
  // to the next, ending at "/index.html".
  for (std::string& key : lookup_keys(path)) {
    auto bytes = source.lookup(key);
    if (!bytes) continue;

    ResolvedAsset asset;
    asset.body = std::move(*bytes);
    // This is decided by the matched key, not the request path, so "/about" answered by
    // "/about.html" is repaired as well.
    if (key.ends_with(".html")) {
      const std::string_view raw(reinterpret_cast<const char*>(asset.body.data()), asset.body.size());
      asset.body = as_bytes(utf8_lossy(raw));
    }
    // The type is sniffed after the repair, with the request path rather than the matched key as
    // the extension fallback.
    asset.content_type = content_type_for(asset.body, path);
    asset.matched_key = std::move(key);
    asset.request_path = std::move(path);
    return asset;
  }
  return make_error("asset not found: " + path);
}

AssetResponse respond_to_asset_request(const AssetSource& source, std::string_view request_url,
                                       std::string_view origin_text) {
  try {
    auto resolved = resolve_asset(source, request_url);
    if (!resolved) return failure_response(resolved.error().message, origin_text);

    ResolvedAsset& asset = resolved.value();
    AssetResponse response;
    response.status = 200;
    response.content_type = asset.content_type;
    response.header_fields = {{std::string(allow_origin_field), std::string(origin_text)},
                              {"content-type", asset.content_type},
                              {"content-length", std::to_string(asset.body.size())}};
    response.body = std::move(asset.body);
    return response;
  } catch (const std::exception& failure) {
    return failure_response(failure.what(), origin_text);
  }
}

}  // namespace orvane::assets
