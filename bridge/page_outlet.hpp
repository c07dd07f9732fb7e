// Where the toolkit-free parts of the bridge hand things that must run inside a page. The WebKit
// side implements it; each delivery runs on the main thread in the document `page_id`, and is
// dropped when that document is no longer loaded.
#pragma once

#include <cstdint>
#include <vector>

#include <nlohmann/json.hpp>

namespace orvane::bridge {

class PageOutlet {
 public:
  virtual ~PageOutlet() = default;

  // Any thread. Calls the page's event-delivery function with {"event", "payload"} and `ids`.
  virtual void deliver_event(std::uint64_t page_id, nlohmann::json event, std::vector<std::uint32_t> ids) = 0;

  // Any thread. Hands `item` ({"index", "message"} or {"index", "end"}) to the channel's callback.
  virtual void deliver_channel_item(std::uint64_t page_id, std::uint32_t channel_id, nlohmann::json item) = 0;

  // Any thread. Has the page collect message `fetch_id` with the channel-fetch command and hand
  // it to the channel as item `index`.
  virtual void deliver_channel_reference(std::uint64_t page_id, std::uint32_t channel_id, std::uint64_t index,
                                         std::uint64_t fetch_id) = 0;
};

}  // namespace orvane::bridge
