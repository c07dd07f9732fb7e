// Events: the name rule, targets, and the table of page listeners that decides who gets what.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/result.hpp"

namespace orvane::bridge {

inline constexpr std::string_view invalid_event_name_text =
    "Event name must include only alphanumeric characters, `-`, `/`, `:` and `_`.";

// Letters, digits, "-", "/", ":" and "_" only.
bool is_valid_event_name(std::string_view name);

// The events the shell itself emits.
namespace shell_events {
inline constexpr std::string_view window_created = "orvane://window-created";
inline constexpr std::string_view resized = "orvane://resize";
inline constexpr std::string_view moved = "orvane://move";
inline constexpr std::string_view close_requested = "orvane://close-requested";
inline constexpr std::string_view destroyed = "orvane://destroyed";
inline constexpr std::string_view focus = "orvane://focus";
inline constexpr std::string_view blur = "orvane://blur";
inline constexpr std::string_view scale_changed = "orvane://scale-change";
inline constexpr std::string_view theme_changed = "orvane://theme-changed";
inline constexpr std::string_view drag_enter = "orvane://drag-enter";
inline constexpr std::string_view drag_over = "orvane://drag-over";
inline constexpr std::string_view drag_drop = "orvane://drag-drop";
inline constexpr std::string_view drag_leave = "orvane://drag-leave";
}  // namespace shell_events

// Who an event is for ({"kind": "Any"}, {"kind": "AnyLabel", "label": …}, "App", "Window",
// "Webview", "WebviewWindow"), or, on a listener, which emissions it wants.
struct EventTarget {
  enum class Kind { any, any_label, app, window, webview, webview_window };
  Kind kind = Kind::any;
  std::string label;

  static EventTarget any() { return {}; }
  static EventTarget window(std::string label) { return {Kind::window, std::move(label)}; }
  bool operator==(const EventTarget&) const = default;
};

// Absent or null is Any; a plain text is AnyLabel with that label.
Result<EventTarget> parse_event_target(const nlohmann::json& value);

// The document a listener belongs to.
struct ListenerPage {
  std::uint64_t page_id = 0;
  std::string window_label;
  std::string webview_label;
};

struct EventDelivery {
  std::uint64_t page_id = 0;
  std::vector<std::uint32_t> ids;  // the event ids of that page's listeners to run
};

// Thread-safe: command handlers on the pool and the shell on the main thread share it.
class EventHub {
 public:
  // Returns the new listener's event id.
  std::uint32_t listen(const ListenerPage& page, std::string event, EventTarget filter);
  // Only the page that made a listener can remove it.
  void unlisten(std::uint64_t page_id, std::string_view event, std::uint32_t event_id);
  // The document went away (navigation or a closed view).
  void forget_page(std::uint64_t page_id);

  // Which listeners an emission of `event` to `target` reaches, grouped by page in listening order.
  std::vector<EventDelivery> route(std::string_view event, const EventTarget& target) const;

 private:
  struct Listener {
    std::uint32_t id;
    ListenerPage page;
    std::string event;
    EventTarget filter;
  };
  mutable std::mutex lock_;
  std::uint32_t next_id_ = 1;
  std::vector<Listener> listeners_;
};

}  // namespace orvane::bridge
