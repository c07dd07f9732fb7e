// The checks every bridge call passes, in order, before a command group sees it: the key, the
// caller's origin, the permission table, and routing by group name.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

#include "app/permissions/permission_table.hpp"
#include "bridge/bridge_request.hpp"
#include "bridge/command_group.hpp"

namespace orvane::bridge {

// Where the call came from, as far as the shell itself knows.
struct CallerPlace {
  std::string window_label;
  std::string webview_label;
  std::uint64_t page_id = 0;
};

// Primary channel: the request's "Origin" header field, which no page can forge.
struct HeaderOrigin {
  std::string value;
};
// Fallback channel: what the relay script in the bridge's own script world reported.
struct ReportedOrigin {
  std::string url;
  bool top_frame = false;
};
using OriginEvidence = std::variant<HeaderOrigin, ReportedOrigin>;

// The call is dropped: no answer, the page's promise stays pending.
struct Dropped {};
// The call is refused at once with this error value.
struct Refused {
  Json error;
};
// The call goes to `group` (whose word may still turn out to be unknown to it).
struct Routed {
  std::shared_ptr<CommandGroup> group;
  Command command;
};
using Decision = std::variant<Dropped, Refused, Routed>;

// The text every plugin-form call to an unregistered group gets: "plugin <group> not found".
std::string plugin_not_found_text(std::string_view group);
// "Command <name> not found": an unknown word of a group, or a name without the plugin form.
std::string command_not_found_text(std::string_view name);

class Dispatcher {
 public:
  // `judge` may be null: then nothing is granted. `groups` by name.
  Dispatcher(std::string invoke_key, const permissions::PermissionJudge* judge, std::string app_base_url,
             std::map<std::string, std::shared_ptr<CommandGroup>, std::less<>> groups);

  // Thread-safe: reads only immutable state (and the judge, which has its own lock). A key
  // mismatch writes one line to standard error that names neither key.
  Decision decide(const BridgeRequest& request, const CallerPlace& place, const OriginEvidence& origin) const;

 private:
  std::string key_;
  const permissions::PermissionJudge* judge_;
  std::string app_base_url_;
  std::map<std::string, std::shared_ptr<CommandGroup>, std::less<>> groups_;
};

}  // namespace orvane::bridge
