// The per-run key and the application definition.
#include <gtest/gtest.h>

#include <array>
#include <set>

#include "app/definition.hpp"
#include "app/invoke_key.hpp"
#include "app/z85.hpp"
#include "assets/asset_source.hpp"

namespace orvane {
namespace {

// Z85 turns each group of four bytes into five characters, so the eight-byte vector gives ten
// characters and every single word gives five. The three-byte input is not a multiple of four, so
// the encoder returns no text at all rather than padding.
TEST(Z85, EncodesKnownVectors) {
  // The example of the encoding's own definition, and the extremes of one word.
  const std::array<std::uint8_t, 8> hello = {0x86, 0x4F, 0xD2, 0x6F, 0xB5, 0x59, 0xF7, 0x5B};
  EXPECT_EQ(z85_encode(hello), "HelloWorld");
  const std::array<std::uint8_t, 4> zeros = {0, 0, 0, 0};
  EXPECT_EQ(z85_encode(zeros), "00000");
  const std::array<std::uint8_t, 4> ones = {0xFF, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(z85_encode(ones), "%nSc0");
  const std::array<std::uint8_t, 3> ragged = {1, 2, 3};
  EXPECT_EQ(z85_encode(ragged), std::nullopt);
}

// Fifty keys are drawn in a row; the set keeps only distinct values, so a final size of 50 shows
// no key repeated within the run.
TEST(InvokeKey, TwentyCharactersOfTheAlphabetAndFreshEachTime) {
  std::set<std::string> seen;
  for (int run = 0; run < 50; ++run) {
    auto key = make_invoke_key();
    // ASSERT rather than EXPECT ends the test at the first failed key, before value() or size()
    // are read from a failed result.
    ASSERT_TRUE(key.ok()) << key.error().message;
    // Twenty Z85 characters are four groups of five, the encoding of sixteen bytes.
    ASSERT_EQ(key.value().size(), 20u);
    // Each character must be found in the published alphabet, so no key can carry a character
    // outside it.
    for (char c : key.value()) EXPECT_NE(z85_alphabet.find(c), std::string_view::npos) << c;
    seen.insert(key.value());
  }
  EXPECT_EQ(seen.size(), 50u);
}

// Parsing is strict in both directions: the good texts split into their numbered parts and text()
// rebuilds the same string.
TEST(SemanticVersion, ParsesStrictly) {
  const auto version = parse_semantic_version("0.1.0");
  ASSERT_TRUE(version);
  EXPECT_EQ(version->major, 0u);
  EXPECT_EQ(version->minor, 1u);
  EXPECT_EQ(version->patch, 0u);
  EXPECT_TRUE(version->pre_release.empty());
  EXPECT_TRUE(version->build_metadata.empty());
  EXPECT_EQ(version->text(), "0.1.0");
  // The pre-release part follows the '-' and the build metadata follows the '+'. Both are stored
  // without their separator.
  const auto full = parse_semantic_version("1.2.3-rc.1+build.5");
  ASSERT_TRUE(full);
  EXPECT_EQ(full->pre_release, "rc.1");
  EXPECT_EQ(full->build_metadata, "build.5");
  // The rejected forms are: empty text; fewer or more than three numbers; a leading zero; a
  // non-digit part; an empty part after '-' or '+'; a leading 'v'; and an empty middle number.
  for (const char* bad : {"", "1", "1.2", "01.2.3", "1.2.3.4", "1.2.x", "1.2.3-", "1.2.3+", "v1.2.3", "1..3"})
    EXPECT_FALSE(parse_semantic_version(bad)) << bad;
}

// The definition is built from the embedded assets, so these expectations pin the values that the
// build-time generator wrote from the data file.
TEST(AppDefinition, HoldsTheApplicationsChoices) {
  auto built = build_app_definition(assets::embedded_assets());
  ASSERT_TRUE(built.ok()) << built.error().message;
  const AppDefinition& definition = built.value();
  const auto& identity = definition.config.identity;
  EXPECT_EQ(identity.product_name, "orvane");
  EXPECT_EQ(identity.version, "0.1.0");
  EXPECT_FALSE(identity.identifier.empty());
  EXPECT_EQ(definition.package.name, "orvane");
  EXPECT_EQ(definition.package.version.text(), "0.1.0");
  // rfind with position 0 can only match at the start, so comparing its result to 0 is a
  // starts-with check on the description.
  EXPECT_EQ(definition.package.description.rfind("Vandrel\xE6\xA1\x8C\xE9\x9D\xA2\xE7\x89\x88 (", 0), 0u);
  EXPECT_EQ(definition.package.build_package_name, "orvane");
  EXPECT_EQ(definition.page_message_pattern, "brownfield");
  EXPECT_TRUE(definition.config.app.global_page_api);
  EXPECT_FALSE(definition.config.security.content_security_policy);
  EXPECT_FALSE(definition.config.security.freeze_prototype);
  EXPECT_EQ(definition.config.build.frontend_folder, "../launcher");
  EXPECT_EQ(definition.config.packaging.icons,
            (std::vector<std::string>{"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                                      "icons/icon.icns", "icons/icon.ico"}));
  EXPECT_EQ(definition.config.packaging.macos_minimum_system_version, "10.13");
  // The loop passes trivially when there are no scripts; it only forbids an empty entry.
  for (std::string_view script : definition.global_page_api_scripts) EXPECT_FALSE(script.empty());
  ASSERT_TRUE(definition.assets);
  ASSERT_TRUE(definition.permissions);

  ASSERT_EQ(definition.config.app.windows.size(), 1u);
  const WindowDefinition& window = definition.config.app.windows.front();
  EXPECT_EQ(window.label, "main");
  EXPECT_EQ(window.url, "index.html");
  EXPECT_EQ(window.title, "Vandrel");
  EXPECT_EQ(window.width, 900);
  EXPECT_EQ(window.height, 700);
  EXPECT_EQ(window.min_width, 360);
  EXPECT_EQ(window.min_height, 520);
  // Each of these is an optional, so the test checks that none was set.
  EXPECT_FALSE(window.max_width || window.max_height || window.x || window.y);
  EXPECT_TRUE(window.center && window.create && window.resizable && window.maximizable &&
              window.minimizable && window.closable && window.visible && window.focus &&
              window.decorations && window.drag_drop_enabled);
  EXPECT_FALSE(window.fullscreen || window.maximized || window.transparent || window.always_on_top ||
               window.incognito || window.zoom_hotkeys_enabled || window.javascript_disabled);
  // devtools is tri-state, and an absent or null entry in the data leaves it unset rather than
  // false.
  EXPECT_FALSE(window.devtools.has_value());
}

}  // namespace
}  // namespace orvane
