// The native end of a page-side channel: one command's stream of messages to the page that
// called it. A page passes a channel as a command argument written "__CHANNEL__:<id>".
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/result.hpp"

namespace orvane::bridge {

class Channel {
 public:
  struct State;
  explicit Channel(std::shared_ptr<State> state);

  std::uint32_t id() const;

  // Any thread. Messages get consecutive indices in the order these calls are made; the page
  // hands them on in that order whatever order they arrive in. Large messages and bytes are
  // handed over by reference and collected by the page with the channel-fetch command.
  void send(nlohmann::json message) const;
  void send_bytes(std::vector<std::uint8_t> message) const;

  // No further messages: the page unregisters the channel once it has handed on all of them.
  void end() const;

 private:
  std::shared_ptr<State> state_;
};

// Turns a command argument into a channel to the calling page; fails with "invalid channel
// string" or "invalid channel ID" when the argument does not have the channel form.
using ChannelOpener = std::function<Result<Channel>(const nlohmann::json& argument)>;

}  // namespace orvane::bridge
