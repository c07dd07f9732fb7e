// The "event" command group: pages listen, stop listening and emit through it.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "bridge/command_group.hpp"
#include "bridge/events.hpp"
#include "bridge/page_outlet.hpp"

namespace orvane::bridge {

// Sends `event` with `payload` into every page whose listeners `target` reaches.
void emit_to_pages(const EventHub& hub, PageOutlet& outlet, std::string_view event, const Json& payload,
                   const EventTarget& target);

class EventGroup final : public CommandGroup {
 public:
  EventGroup(std::shared_ptr<EventHub> hub, std::shared_ptr<PageOutlet> outlet);

  std::string_view name() const override { return "event"; }
  bool handle(const Command& command, Answer answer) override;
  // The event-internals object with its unregister-listener function.
  std::string page_script() const override;

 private:
  Result<Json> run(const Command& command);

  std::shared_ptr<EventHub> hub_;
  std::shared_ptr<PageOutlet> outlet_;
};

}  // namespace orvane::bridge
