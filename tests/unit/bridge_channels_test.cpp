// Channels: the argument form, ordered indices, messages handed over by reference and collected
// only by their own document.
#include <glib.h>

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "bridge/channels.hpp"
#include "bridge/protocol.hpp"

namespace orvane::bridge {
namespace {

// parse_channel_argument accepts only the exact, case-sensitive prefix "__CHANNEL__:" followed by
// a decimal number that fits in 32 bits, so both 0 and 4294967295 pass. Any other argument,
// including a non-string one, fails with "invalid channel string". The right prefix followed by an
// empty, signed, partly numeric or 2^32 value fails with "invalid channel ID".
TEST(BridgeChannelArgument, AcceptsOnlyTheChannelForm) {
  EXPECT_EQ(parse_channel_argument("__CHANNEL__:0").value(), 0u);
  EXPECT_EQ(parse_channel_argument("__CHANNEL__:4294967295").value(), 4294967295u);
  struct Case {
    Json argument;
    const char* text;
  };
  const Case cases[] = {
      {Json(5), "invalid channel string"},
      {Json("CHANNEL:5"), "invalid channel string"},
      {Json("__channel__:5"), "invalid channel string"},
      {Json("__CHANNEL__:"), "invalid channel ID"},
      {Json("__CHANNEL__:-1"), "invalid channel ID"},
      {Json("__CHANNEL__:12a"), "invalid channel ID"},
      {Json("__CHANNEL__:4294967296"), "invalid channel ID"},
  };
  // Every case must fail, and the error message is compared exactly, so the two texts tell a bad
  // form apart from a bad number.
  for (const auto& c : cases) {
    const auto parsed = parse_channel_argument(c.argument);
    ASSERT_FALSE(parsed) << c.argument;
    EXPECT_EQ(parsed.error().message, c.text) << c.argument;
  }
}

// Keeps every channel item and every by-reference notice it is given, along with the page and
// channel they were meant for. Events are dropped.
class RecordingOutlet final : public PageOutlet {
 public:
  void deliver_event(std::uint64_t, Json, std::vector<std::uint32_t>) override {}
  void deliver_channel_item(std::uint64_t page_id, std::uint32_t channel_id, Json item) override {
    items.push_back({page_id, channel_id, std::move(item)});
  }
  void deliver_channel_reference(std::uint64_t page_id, std::uint32_t channel_id, std::uint64_t index,
                                 std::uint64_t fetch_id) override {
    references.push_back({page_id, channel_id, index, fetch_id});
  }
  struct Item {
    std::uint64_t page_id;
    std::uint32_t channel_id;
    Json item;
  };
  struct Reference {
    std::uint64_t page_id;
    std::uint32_t channel_id;
    std::uint64_t index, fetch_id;
  };
  std::vector<Item> items;
  std::vector<Reference> references;
};

// Builds the channel-fetch command as page page_id would send it, with the item id in the
// channel-id header. It then turns the main loop for up to five seconds, because the answer only
// arrives there. It returns nullopt if no answer comes in time.
std::optional<Reply> fetch(ChannelFetchGroup& group, std::uint64_t page_id, std::string id) {
  Command command;
  command.word = std::string(protocol::channel_fetch_word);
  command.caller.page_id = page_id;
  command.headers = {{std::string(protocol::channel_id_header), std::move(id)}};
  std::optional<Reply> reply;
  // A true result only means the group took the command. Success or failure comes later through
  // the reply.
  EXPECT_TRUE(group.handle(command, Answer([&](Reply answer) { reply = std::move(answer); })));
  const gint64 deadline = g_get_monotonic_time() + 5 * G_USEC_PER_SEC;
  while (!reply && g_get_monotonic_time() < deadline) g_main_context_iteration(nullptr, FALSE);
  return reply;
}

// One counter numbers every send and the end marker, whether the message goes inline or by
// reference. So the inline items seen here are 0 and 3, and the references in between are 1 and 2.
TEST(BridgeChannel, IndicesFollowSendsAndLargeOrBinaryMessagesGoByReference) {
  auto outlet = std::make_shared<RecordingOutlet>();
  auto store = std::make_shared<ChannelStore>();
  const auto opened = make_channel_opener(7, outlet, store)("__CHANNEL__:31");
  ASSERT_TRUE(opened);
  const Channel& channel = opened.value();
  EXPECT_EQ(channel.id(), 31u);

  // Order matters: "small" goes inline as index 0, the bytes go by reference as 1, the 70 KiB
  // string goes by reference as 2, and end goes inline as 3 with "end": true.
  channel.send("small");
  channel.send_bytes({1, 2, 3});
  channel.send(std::string(70 * 1024, 'x'));
  channel.end();

  ASSERT_EQ(outlet->items.size(), 2u);
  EXPECT_EQ(outlet->items[0].item, (Json{{"index", 0}, {"message", "small"}}));
  EXPECT_EQ(outlet->items[1].item, (Json{{"index", 3}, {"end", true}}));
  EXPECT_EQ(outlet->items[1].channel_id, 31u);
  ASSERT_EQ(outlet->references.size(), 2u);
  EXPECT_EQ(outlet->references[0].index, 1u);
  EXPECT_EQ(outlet->references[1].index, 2u);

  // The fetch group reads from the same store the opener filled, which is how the outlet's fetch
  // ids resolve.
  ChannelFetchGroup group(store);
  const auto bytes_id = std::to_string(outlet->references[0].fetch_id);
  // Another document cannot collect it, and it stays for its own.
  const auto stolen = fetch(group, 8, bytes_id);
  // Page 8's failed fetch must not take the item away, which is why page 7 can still collect it
  // next.
  ASSERT_TRUE(stolen);
  EXPECT_FALSE(stolen->success);
  const auto bytes = fetch(group, 7, bytes_id);
  ASSERT_TRUE(bytes && bytes->success);
  EXPECT_EQ(std::get<Bytes>(bytes->body), (Bytes{1, 2, 3}));
  // Collected once only.
  EXPECT_FALSE(fetch(group, 7, bytes_id)->success);

  // forget_page drops what page 7 has not collected yet, so the 70 KiB string behind the second
  // reference can no longer be fetched.
  store->forget_page(7);
  EXPECT_FALSE(fetch(group, 7, std::to_string(outlet->references[1].fetch_id))->success);
}

}  // namespace
}  // namespace orvane::bridge
