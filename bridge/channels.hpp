// Channels: the argument form, the store of messages handed over by reference, the internal
// group that lets a page collect them, and the opener every command gets.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>

#include "bridge/channel.hpp"
#include "bridge/command_group.hpp"
#include "bridge/page_outlet.hpp"

namespace orvane::bridge {

inline constexpr std::string_view invalid_channel_string_text = "invalid channel string";
inline constexpr std::string_view invalid_channel_id_text = "invalid channel ID";

// "__CHANNEL__:<id>" to the id.
Result<std::uint32_t> parse_channel_argument(const Json& argument);

// Messages waiting for their page to collect them. Thread-safe.
class ChannelStore {
 public:
  std::uint64_t put(std::uint64_t page_id, Payload message);
  // The message, removed; nothing when it is not there or belongs to another document.
  std::optional<Payload> take(std::uint64_t page_id, std::uint64_t fetch_id);
  void forget_page(std::uint64_t page_id);

 private:
  struct Entry {
    std::uint64_t page_id;
    Payload message;
  };
  std::mutex lock_;
  std::uint64_t next_id_ = 1;
  std::map<std::uint64_t, Entry> entries_;
};

// Opens channels back into document `page_id`.
ChannelOpener make_channel_opener(std::uint64_t page_id, std::shared_ptr<PageOutlet> outlet,
                                  std::shared_ptr<ChannelStore> store);

// The reserved group behind the channel-fetch command: the message id comes in the
// channel-id header field.
class ChannelFetchGroup final : public CommandGroup {
 public:
  explicit ChannelFetchGroup(std::shared_ptr<ChannelStore> store);
  std::string_view name() const override;
  bool handle(const Command& command, Answer answer) override;

 private:
  std::shared_ptr<ChannelStore> store_;
};

}  // namespace orvane::bridge
