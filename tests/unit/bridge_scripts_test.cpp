// Filling the page-script templates.
#include <string>

#include <gtest/gtest.h>

#include "bridge/page_scripts.hpp"

namespace orvane::bridge {
namespace {

// Counts occurrences of part in text. Each search restarts one character past the previous hit, so
// overlapping matches are counted too; for example "aaa" holds "aa" twice.
std::size_t count(const std::string& text, std::string_view part) {
  std::size_t found = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++found;
  return found;
}

// Renders the transport script with a key full of punctuation. Each of the four filled values must
// appear exactly once, and no placeholder name may remain in the result.
TEST(BridgeTransportScript, FillsAllFourPlaceholdersOnce) {
  const std::string key = "Ab3.-:+=^!/*?&<>()[]";  // Z85 characters, quotes and brackets included
  const auto script = render_transport_script(key);
  ASSERT_TRUE(script) << script.error().message;
  const std::string& text = script.value();
  // The key must appear once between double quotes, with its quote-like and bracket characters
  // reaching the script unchanged.
  EXPECT_EQ(count(text, "\"" + key + "\""), 1u);
  EXPECT_EQ(count(text, "const OS_NAME = \"linux\""), 1u);
  EXPECT_EQ(count(text, "const CHANNEL_FETCH_COMMAND = \"plugin:__ORVANE_CHANNEL__|fetch\""), 1u);
  EXPECT_EQ(count(text, "const encodePayload = function encodeIpcPayload(payload) {"), 1u);
  for (const char* placeholder : {"__ORVANE_ENCODE_FUNCTION__", "__ORVANE_OS_NAME__",
                                  "__ORVANE_CHANNEL_FETCH_COMMAND__", "__ORVANE_KEY_VALUE__"})
    EXPECT_EQ(count(text, placeholder), 0u) << placeholder;
  // An empty key must make rendering fail instead of producing a script.
  EXPECT_FALSE(render_transport_script(""));
}

// Placeholder text inside a filled value must come out as a JSON string literal. A later
// substitution pass must not replace it.
TEST(BridgePageScripts, ValuesAreSplicedAsJsonAndNeverRescannedForPlaceholders) {
  // A page's payload may say anything, the name of another placeholder included.
  const nlohmann::json event = {{"event", "e"}, {"payload", "__ORVANE_EVENT_IDS__ \"); alert(1); //"}};
  const std::string script = event_delivery_script(event, {3, 4});
  EXPECT_NE(script.find(R"("__ORVANE_EVENT_IDS__ \"); alert(1); //")"), std::string::npos) << script;
  // The id list {3, 4} is expected as the JSON array that closes the call.
  EXPECT_NE(script.find(", [3,4])"), std::string::npos) << script;

  const std::string metadata = metadata_script("ma\"in", "view</script>");
  EXPECT_NE(metadata.find(R"(label: "ma\"in")"), std::string::npos) << metadata;
  EXPECT_NE(metadata.find(R"(label: "view</script>")"), std::string::npos) << metadata;
}

// When the freeze is requested, it must sit at offset zero, ahead of everything else in the block.
// The routing script is included by default and is left out when the third argument is false.
TEST(BridgePageScripts, CoreBlockHasRoutingAndFreezeOnlyWhenAskedFor) {
  const std::string plain = core_script(false, "brownfield");
  EXPECT_NE(plain.find("pattern: \"brownfield\""), std::string::npos);
  EXPECT_NE(plain.find(std::string(routing_script())), std::string::npos);
  EXPECT_EQ(plain.find("Object.freeze(Object.prototype)"), std::string::npos);
  EXPECT_EQ(core_script(true, "brownfield").find("Object.freeze(Object.prototype)"), 0u);
  EXPECT_EQ(core_script(false, "brownfield", false).find(std::string(routing_script())), std::string::npos);
}

}  // namespace
}  // namespace orvane::bridge
