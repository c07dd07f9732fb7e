// The asset table the build generates from the launcher folder.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "assets/app_origin.hpp"
#include "assets/asset_response.hpp"

namespace orvane::assets {
namespace {

namespace fs = std::filesystem;

const fs::path launcher_dir = fs::path(ORVANE_SOURCE_DIR) / "launcher";

std::vector<std::uint8_t> file_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Window size a Brotli stream declares in its first bits (WBITS).
int declared_window_bits(std::span<const std::uint8_t> stream) {
  const unsigned head = stream[0] | (stream.size() > 1 ? stream[1] << 8 : 0);
  if ((head & 1) == 0) return 16;
  if (const unsigned n = (head >> 1) & 7; n != 0) return 17 + static_cast<int>(n);
  const unsigned m = (head >> 4) & 7;
  return m == 0 ? 17 : 8 + static_cast<int>(m);
}

TEST(EmbeddedAssets, HoldEveryLauncherFileUnderItsKeyAsA22BitStream) {
  std::set<std::string> expected_keys;
  for (const auto& entry : fs::recursive_directory_iterator(launcher_dir)) {
    if (entry.is_regular_file()) {
      expected_keys.insert("/" + entry.path().lexically_relative(launcher_dir).generic_string());
    }
  }
  ASSERT_TRUE(expected_keys.contains("/index.html"));

  const auto assets = embedded_assets();
  std::set<std::string> keys;
  for (const StoredAsset& stored : assets->list()) {
    keys.insert(std::string(stored.key));
    ASSERT_FALSE(stored.compressed.empty()) << stored.key;
    EXPECT_EQ(declared_window_bits(stored.compressed), 22) << stored.key;
    const auto decoded = assets->lookup(stored.key);
    ASSERT_TRUE(decoded.has_value()) << stored.key;
    EXPECT_EQ(*decoded, file_bytes(launcher_dir / std::string(stored.key).substr(1))) << stored.key;
  }
  EXPECT_EQ(keys, expected_keys);

  // Keys compare byte for byte.
  EXPECT_FALSE(assets->lookup("/INDEX.HTML").has_value());
  EXPECT_FALSE(assets->lookup("index.html").has_value());
  EXPECT_FALSE(assets->lookup(std::string_view("/index.html\0", 12)).has_value());
}

TEST(EmbeddedAssets, EveryPathOfTheOriginServesTheLauncherPageUnchanged) {
  const auto page = file_bytes(launcher_dir / "index.html");
  const auto assets = embedded_assets();
  for (const char* url : {"orvane://localhost", "orvane://localhost/", "orvane://localhost/index.html",
                          "orvane://localhost/index", "orvane://localhost/room/5/",
                          "orvane://localhost/index.html?x=1#top", "orvane://other/x"}) {
    const AssetResponse answer = respond_to_asset_request(*assets, url, base_url);
    EXPECT_EQ(answer.status, 200) << url;
    EXPECT_EQ(answer.content_type, "text/html") << url;
    EXPECT_EQ(answer.body, page) << url;
    ASSERT_EQ(answer.header_fields.size(), 3u) << url;
    EXPECT_EQ(answer.header_fields[2].value, std::to_string(page.size())) << url;
  }
}

}  // namespace
}  // namespace orvane::assets
