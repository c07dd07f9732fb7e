// How the shell reaches the embedded launcher files: a read-only table of Brotli streams.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::assets {

struct StoredAsset {
  std::string_view key;                     // "/index.html"
  std::span<const std::uint8_t> compressed;  // one Brotli stream
};

class AssetSource {
 public:
  virtual ~AssetSource() = default;

  // Called once at launch, after the start-up windows exist.
  virtual void setup() {}

  // Decompressed bytes of `key`, freshly decoded on every call; nothing when the key is absent
  // or its stream does not decode (never partial data).
  virtual std::optional<std::vector<std::uint8_t>> lookup(std::string_view key) const = 0;

  virtual std::vector<StoredAsset> list() const = 0;

  // Hashes of inline scripts and styles, used only under a content security policy; none here.
  virtual std::vector<std::string> inline_code_hashes(std::string_view /*key*/) const { return {}; }
};

// The table generated from launcher/ at build time.
std::unique_ptr<AssetSource> embedded_assets();

}  // namespace orvane::assets
