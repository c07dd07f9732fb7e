// The asset source over the perfect-hash table that the build generates from the launcher folder.
#include <cstddef>
#include <cstring>

#include "assets/asset_source.hpp"
#include "assets/brotli_stream.hpp"

namespace orvane::assets {
namespace generated {
// gperf's hash ignores its arguments when the table has a single key.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
#include "assets/embedded_asset_table.hpp"
#pragma GCC diagnostic pop
}  // namespace generated

namespace {

class EmbeddedAssetSource final : public AssetSource {
 public:
  std::optional<std::vector<std::uint8_t>> lookup(std::string_view key) const override {
    const generated::EmbeddedAssetEntry* entry = generated::EmbeddedAssetHash::find(key.data(), key.size());
    if (entry == nullptr) return std::nullopt;
    return brotli_decompress({entry->data, entry->size});
  }

  std::vector<StoredAsset> list() const override {
    std::vector<StoredAsset> assets;
    assets.reserve(generated::embedded_asset_count);
    for (std::size_t i = 0; i < generated::embedded_asset_count; ++i) {
      const auto& entry = generated::embedded_asset_list[i];
      assets.push_back({entry.name, {entry.data, entry.size}});
    }
    return assets;
  }
};

}  // namespace

std::unique_ptr<AssetSource> embedded_assets() { return std::make_unique<EmbeddedAssetSource>(); }

}  // namespace orvane::assets
