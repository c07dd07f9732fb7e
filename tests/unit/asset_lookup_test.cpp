// Decoding stored streams, the fallback lookup and the answers built from it, over a small
// asset table made here from bytes compressed by the real encoder.
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include "assets/asset_response.hpp"
#include "assets/brotli_stream.hpp"

namespace orvane::assets {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes bytes_of(std::string_view text) { return {text.begin(), text.end()}; }
std::string text_of(const Bytes& bytes) { return {bytes.begin(), bytes.end()}; }

Bytes compress(const Bytes& input) {
  std::size_t size = BrotliEncoderMaxCompressedSize(input.size()) + 64;
  Bytes output(size);
  EXPECT_TRUE(BrotliEncoderCompress(BROTLI_MAX_QUALITY, 22, BROTLI_MODE_GENERIC, input.size(), input.data(),
                                    &size, output.data()));
  output.resize(size);
  return output;
}

// Keys mapped to stored streams, looked up the way the embedded table is.
class TestAssets final : public AssetSource {
 public:
  TestAssets& add(std::string key, std::string_view content) {
    return add_stored(std::move(key), compress(bytes_of(content)));
  }
  TestAssets& add_stored(std::string key, Bytes stored) {
    stored_[std::move(key)] = std::move(stored);
    return *this;
  }
  std::optional<Bytes> lookup(std::string_view key) const override {
    const auto found = stored_.find(std::string(key));
    if (found == stored_.end()) return std::nullopt;
    return brotli_decompress(found->second);
  }
  std::vector<StoredAsset> list() const override {
    std::vector<StoredAsset> all;
    for (const auto& [key, stored] : stored_) all.push_back({key, stored});
    return all;
  }

 private:
  std::map<std::string, Bytes, std::less<>> stored_;
};

Bytes noise(std::size_t size) {
  std::mt19937 generator(7);
  Bytes bytes(size);
  for (auto& byte : bytes) byte = static_cast<std::uint8_t>(generator());
  return bytes;
}

TEST(BrotliStream, DecodesStreamsLargerThanItsBuffersOnBothSides) {
  // Noise keeps the stream larger than one input buffer; the text runs far past one output buffer.
  const Bytes incompressible = noise(3 * 4096 + 123);
  Bytes text;
  for (int i = 0; i < 2000; ++i) {
    const auto line = bytes_of("line " + std::to_string(i) + " of the launcher\n");
    text.insert(text.end(), line.begin(), line.end());
  }
  for (const Bytes& original : {incompressible, text, Bytes{}}) {
    const Bytes stored = compress(original);
    const auto decoded = brotli_decompress(stored);
    ASSERT_TRUE(decoded.has_value()) << original.size();
    EXPECT_EQ(*decoded, original);
  }
  EXPECT_GT(compress(incompressible).size(), 3u * 4096);
}

TEST(BrotliStream, DamagedStreamsAreAbsentNeverPartial) {
  const Bytes good = compress(noise(10000));
  Bytes truncated(good.begin(), good.end() - 1);
  Bytes cut_at_buffer(good.begin(), good.begin() + 4096);
  Bytes trailing = good;
  trailing.push_back(0);
  Bytes two_streams = compress(bytes_of("a"));
  const Bytes second = compress(bytes_of("b"));
  two_streams.insert(two_streams.end(), second.begin(), second.end());
  // Brotli has no checksum, so only a structural fault is sure to be caught: this header asks for
  // the large-window extension, which a standard stream may not use.
  Bytes reserved_window = good;
  reserved_window[0] = 0x11;

  const std::pair<const char*, Bytes> cases[] = {
      {"truncated by one byte", truncated},
      {"cut at a buffer boundary", cut_at_buffer},
      {"trailing byte", trailing},
      {"a second stream after the first", two_streams},
      {"reserved window size", reserved_window},
      {"empty input", Bytes{}},
      {"not brotli at all", bytes_of("<!DOCTYPE html><p>plain</p>")},
  };
  for (const auto& [name, stored] : cases) EXPECT_FALSE(brotli_decompress(stored).has_value()) << name;
}

TEST(AssetLookup, FallsBackThroughHtmlAndFolderIndexToTheLauncher) {
  TestAssets assets;
  assets.add("/index.html", "<!DOCTYPE html><title>launcher</title>")
      .add("/about.html", "<!DOCTYPE html><title>about</title>")
      .add("/docs/index.html", "<!DOCTYPE html><title>docs</title>")
      .add("/docs", "<!DOCTYPE html><title>docs as a file</title>");

  const std::pair<const char*, const char*> cases[] = {
      {"orvane://localhost", "/index.html"},
      {"orvane://localhost/about", "/about.html"},
      {"orvane://localhost/about.html?tab=2#x", "/about.html"},
      {"orvane://localhost/docs/", "/docs"},  // an exact key wins over the folder's index
      {"orvane://localhost/docs/index", "/docs/index.html"},
      {"orvane://localhost/room/5/", "/index.html"},
      {"orvane://someone-else/about", "/index.html"},
  };
  for (const auto& [url, key] : cases) {
    const auto resolved = resolve_asset(assets, url);
    ASSERT_TRUE(resolved.ok()) << url;
    EXPECT_EQ(resolved.value().matched_key, key) << url;
  }
}

TEST(AssetLookup, ContentTypeTrustsTheBytesBeforeTheExtension) {
  const std::string png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
  struct Case {
    const char* key;
    std::string content;
    const char* type;
  } cases[] = {
      {"/page.html", "<!DOCTYPE html><p>x</p>", "text/html"},
      {"/style.css", "body { color: red }", "text/css"},  // plain text: the extension decides
      {"/picture.txt", png, "image/png"},                 // a signature beats the extension
      {"/notes.unknownext", "just words", "text/html"},   // unknown extension counts as HTML
      {"/no-extension", "just words", "text/html"},
      {"/empty.css", "", "text/css"},
  };
  TestAssets assets;
  for (const auto& c : cases) assets.add(c.key, c.content);
  for (const auto& c : cases) {
    const auto resolved = resolve_asset(assets, std::string("orvane://localhost") + c.key);
    ASSERT_TRUE(resolved.ok()) << c.key;
    EXPECT_EQ(resolved.value().content_type, c.type) << c.key;
  }
}

TEST(AssetResponse, AnswersWithExactlyTheThreeFieldsAndRepairedHtml) {
  TestAssets assets;
  assets.add("/index.html", "<!DOCTYPE html><p>\xFF broken</p>").add("/raw.txt", "raw \xFF bytes");

  const AssetResponse page = respond_to_asset_request(assets, "orvane://localhost/", "orvane://localhost");
  const std::string repaired = "<!DOCTYPE html><p>\uFFFD broken</p>";
  EXPECT_EQ(page.status, 200);
  EXPECT_EQ(page.content_type, "text/html");
  EXPECT_EQ(text_of(page.body), repaired);
  ASSERT_EQ(page.header_fields.size(), 3u);
  EXPECT_EQ(page.header_fields[0].name, "access-control-allow-origin");
  EXPECT_EQ(page.header_fields[0].value, "orvane://localhost");
  EXPECT_EQ(page.header_fields[1].name, "content-type");
  EXPECT_EQ(page.header_fields[1].value, "text/html");
  EXPECT_EQ(page.header_fields[2].name, "content-length");
  EXPECT_EQ(page.header_fields[2].value, std::to_string(repaired.size()));

  // Only HTML is taken as text; other assets are served byte for byte.
  const AssetResponse raw = respond_to_asset_request(assets, "orvane://localhost/raw.txt", "null");
  EXPECT_EQ(text_of(raw.body), "raw \xFF bytes");
  EXPECT_EQ(raw.header_fields[0].value, "null");
}

TEST(AssetResponse, MissingOrDamagedLauncherAnswers500WithTheRequestPath) {
  TestAssets missing;
  missing.add("/other.html", "<!DOCTYPE html>");
  TestAssets damaged;
  Bytes stored = compress(bytes_of("<!DOCTYPE html><p>launcher</p>"));
  stored.pop_back();
  damaged.add_stored("/index.html", stored);

  const std::pair<const char*, const char*> cases[] = {
      {"orvane://localhost", "asset not found: index.html"},
      {"orvane://localhost/", "asset not found: index.html"},
      {"orvane://localhost/room/5/?x=1#top", "asset not found: room/5"},
      {"orvane://localhost/%E6%88%BF%E9%97%B4/a%FF", "asset not found: 房间/a\uFFFD"},
      {"orvane://other-host/room", "asset not found: index.html"},
  };
  for (const TestAssets* assets : {&missing, &damaged}) {
    for (const auto& [url, body] : cases) {
      const AssetResponse answer = respond_to_asset_request(*assets, url, "orvane://localhost");
      EXPECT_EQ(answer.status, 500) << url;
      EXPECT_EQ(answer.content_type, "text/plain") << url;
      EXPECT_EQ(text_of(answer.body), body) << url;
      ASSERT_EQ(answer.header_fields.size(), 2u) << url;
      EXPECT_EQ(answer.header_fields[0].name, "access-control-allow-origin");
      EXPECT_EQ(answer.header_fields[0].value, "orvane://localhost");
      EXPECT_EQ(answer.header_fields[1].name, "content-type");
      EXPECT_EQ(answer.header_fields[1].value, "text/plain");
    }
  }
}

}  // namespace
}  // namespace orvane::assets
