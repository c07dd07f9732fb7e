/*
 * Holds the event-name rule, reads event targets from JSON and keeps the registry of listeners
 * behind one lock. Each listener records its id, its page, its event and an optional target
 * filter. `route` decides which listeners an emission reaches and groups their ids by document.
 * `forget_page` and `unlisten` remove entries.
 */
#include "bridge/events.hpp"

#include <algorithm>

namespace orvane::bridge {

namespace {

using Kind = EventTarget::Kind;

// True for the four kinds that carry a label: any_label, window, webview and webview_window.
bool has_label(Kind kind) { return kind != Kind::any && kind != Kind::app; }

// A listener that named a target hears only emissions to that target (or to everyone).
bool filter_accepts(const EventTarget& filter, const EventTarget& target) {
  switch (filter.kind) {
    case Kind::any:
      return true;
    case Kind::app:
      return target.kind == Kind::app;
    case Kind::any_label:
    case Kind::webview_window:
      return has_label(target.kind) && target.label == filter.label;
    case Kind::window:
      return (target.kind == Kind::window || target.kind == Kind::webview_window ||
              target.kind == Kind::any_label) &&
             target.label == filter.label;
    case Kind::webview:
      return (target.kind == Kind::webview || target.kind == Kind::webview_window ||
              target.kind == Kind::any_label) &&
             target.label == filter.label;
  }
  // Reached only for a value outside the listed kinds.
  return false;
}

// A listener that named no target hears emissions to the window or web view it lives in.
bool place_matches(const EventTarget& target, const ListenerPage& page) {
  switch (target.kind) {
    case Kind::any:
      return true;
    case Kind::app:
      return false;
    case Kind::any_label:
    case Kind::webview_window:
      return page.window_label == target.label || page.webview_label == target.label;
    case Kind::window:
      return page.window_label == target.label;
    case Kind::webview:
      return page.webview_label == target.label;
  }
  return false;
}

}  // namespace

// Allows only ASCII letters, digits, "-", "/", ":" and "_".
bool is_valid_event_name(std::string_view name) {
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '/' || c == ':' || c == '_';
  });
}

// Null gives Any and a bare string gives AnyLabel with that label.
// {"kind":"Window","label":"main"} gives a window target, while {"kind":"Window"} fails for lack
// of a label; Any and App ignore any label.
Result<EventTarget> parse_event_target(const nlohmann::json& value) {
  if (value.is_null()) return EventTarget::any();
  if (value.is_string()) return EventTarget{Kind::any_label, value.get<std::string>()};
  if (!value.is_object()) return make_error("an event target is an object with a \"kind\"");
  const auto kind = value.find("kind");
  if (kind == value.end() || !kind->is_string())
    return make_error("an event target is an object with a \"kind\"");
  const std::string name = kind->get<std::string>();
  if (name == "Any") return EventTarget::any();
  if (name == "App") return EventTarget{Kind::app, {}};
  Kind parsed;
  if (name == "AnyLabel")
    parsed = Kind::any_label;
  else if (name == "Window")
    parsed = Kind::window;
  else if (name == "Webview")
    parsed = Kind::webview;
  else if (name == "WebviewWindow")
    parsed = Kind::webview_window;
  else
    return make_error("unknown event target kind \"" + name + "\"");
  const auto label = value.find("label");
  if (label == value.end() || !label->is_string())
    return make_error("event target kind \"" + name + "\" needs a \"label\"");
  return EventTarget{parsed, label->get<std::string>()};
}

// Ids come from one counter shared by all pages, so a page cannot guess its place from them.
std::uint32_t EventHub::listen(const ListenerPage& page, std::string event, EventTarget filter) {
  std::lock_guard guard(lock_);
  const std::uint32_t id = next_id_++;
  listeners_.push_back(Listener{id, page, std::move(event), std::move(filter)});
  return id;
}

// All three must match, so a listener of another document or another event is left in place.
void EventHub::unlisten(std::uint64_t page_id, std::string_view event, std::uint32_t event_id) {
  std::lock_guard guard(lock_);
  std::erase_if(listeners_, [&](const Listener& listener) {
    return listener.id == event_id && listener.page.page_id == page_id && listener.event == event;
  });
}

void EventHub::forget_page(std::uint64_t page_id) {
  std::lock_guard guard(lock_);
  std::erase_if(listeners_, [&](const Listener& listener) { return listener.page.page_id == page_id; });
}

// An emission to Any reaches every listener of the event, even filtered ones. Otherwise an
// unfiltered listener is matched by its place and a filtered one by its filter. Deliveries appear
// in the order each page's first matching listener was registered.
std::vector<EventDelivery> EventHub::route(std::string_view event, const EventTarget& target) const {
  std::vector<EventDelivery> deliveries;
  std::lock_guard guard(lock_);
  for (const auto& listener : listeners_) {
    if (listener.event != event) continue;
    const bool reached = target.kind == Kind::any ||
                         (listener.filter.kind == Kind::any ? place_matches(target, listener.page)
                                                            : filter_accepts(listener.filter, target));
    if (!reached) continue;
    auto page = std::find_if(deliveries.begin(), deliveries.end(), [&](const EventDelivery& delivery) {
      return delivery.page_id == listener.page.page_id;
    });
    if (page == deliveries.end())
      page = deliveries.insert(deliveries.end(), EventDelivery{listener.page.page_id, {}});
    page->ids.push_back(listener.id);
  }
  return deliveries;
}

}  // namespace orvane::bridge
