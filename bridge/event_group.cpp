/*
 * Runs the "event" group's four commands against the shared EventHub. `handle` picks out the words
 * and passes the outcome of `run` to the answer. `run` checks the event name first for every word.
 * "listen" registers in the hub and returns its id, "unlisten" removes a registration, and "emit"
 * and "emit_to" ask the hub which pages are reached and deliver through the outlet. The helpers
 * turn a missing or malformed argument into an error result.
 */
#include "bridge/event_group.hpp"

#include <limits>

#include "bridge/arguments.hpp"
#include "bridge/page_scripts.hpp"

namespace orvane::bridge {

namespace {

// The event name argument: a text that keeps to the name rule.
Result<std::string> event_name(const Command& command) {
  // An empty string passes the name rule, since the rule only checks each character it finds.
  auto value = required_argument(command, "event");
  if (!value) return value.error();
  if (!value.value()->is_string()) return invalid_argument(command, "event", "expected a string");
  std::string name = value.value()->get<std::string>();
  if (!is_valid_event_name(name)) return make_error(std::string(invalid_event_name_text));
  return name;
}

// The sign is checked before the unsigned read. 7 gives 7, while -1, 4294967296 and 1.5 are all
// refused.
Result<std::uint32_t> id_argument(const Command& command, std::string_view key) {
  auto value = required_argument(command, key);
  if (!value) return value.error();
  const Json& id = *value.value();
  if (!id.is_number_integer() || id.get<std::int64_t>() < 0 ||
      id.get<std::uint64_t>() > std::numeric_limits<std::uint32_t>::max())
    return invalid_argument(command, key, "expected an unsigned 32-bit integer");
  return id.get<std::uint32_t>();
}

// An absent target means any. A null target also gives any, through `parse_event_target`. A parse
// error keeps its text but is reported against the "target" key.
Result<EventTarget> target_argument(const Command& command) {
  auto value = optional_argument(command, "target");
  if (!value) return value.error();
  if (!value.value()) return EventTarget::any();
  auto target = parse_event_target(*value.value());
  if (!target) return invalid_argument(command, "target", target.error().message);
  return target;
}

// Byte arguments, a non-object or a missing "payload" all give null, so emitting without a payload
// is never an error.
Json payload_argument(const Command& command) {
  const auto* object = std::get_if<Json>(&command.arguments);
  if (!object || !object->is_object()) return nullptr;
  const auto payload = object->find("payload");
  return payload == object->end() ? Json(nullptr) : *payload;
}

}  // namespace

// One delivery per reached page carries the same event object and the ids of all its matching
// listeners.
void emit_to_pages(const EventHub& hub, PageOutlet& outlet, std::string_view event, const Json& payload,
                   const EventTarget& target) {
  for (auto& delivery : hub.route(event, target)) {
    outlet.deliver_event(delivery.page_id, Json{{"event", event}, {"payload", payload}},
                         std::move(delivery.ids));
  }
}

EventGroup::EventGroup(std::shared_ptr<EventHub> hub, std::shared_ptr<PageOutlet> outlet)
    : hub_(std::move(hub)), outlet_(std::move(outlet)) {}

std::string EventGroup::page_script() const { return std::string(event_internals_script()); }

// Returning false for other words makes the bridge answer "Command <word> not found"; `finish`
// rejects with the error's message on failure.
bool EventGroup::handle(const Command& command, Answer answer) {
  const std::string& word = command.word;
  if (word != "listen" && word != "unlisten" && word != "emit" && word != "emit_to") return false;
  answer.finish(run(command));
  return true;
}

Result<Json> EventGroup::run(const Command& command) {
  auto name = event_name(command);
  if (!name) return name.error();

  if (command.word == "listen") {
    auto target = target_argument(command);
    if (!target) return target.error();
    // The page keeps the handler; its id only has to be one.
    auto handler = id_argument(command, "handler");
    if (!handler) return handler.error();
    const ListenerPage page{command.caller.page_id, command.caller.window_label,
                            command.caller.webview_label};
    // The hub's own id is returned; the page uses it later as "eventId" to unlisten.
    return Json(hub_->listen(page, std::move(name).value(), std::move(target).value()));
  }
  if (command.word == "unlisten") {
    auto event_id = id_argument(command, "eventId");
    if (!event_id) return event_id.error();
    // An id that matches nothing still resolves with null.
    hub_->unlisten(command.caller.page_id, name.value(), event_id.value());
    return Json(nullptr);
  }
  EventTarget target = EventTarget::any();
  // A target is read only for "emit_to". Since it is optional there too, "emit_to" without one
  // behaves like "emit".
  if (command.word == "emit_to") {
    auto parsed = target_argument(command);
    if (!parsed) return parsed.error();
    target = std::move(parsed).value();
  }
  emit_to_pages(*hub_, *outlet_, name.value(), payload_argument(command), target);
  return Json(nullptr);
}

}  // namespace orvane::bridge
