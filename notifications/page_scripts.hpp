// The notification page scripts, embedded at build time from notifications/*.js.
#pragma once

#include <string>
#include <string_view>

namespace orvane::notifications {

// shim.js: replaces the page's Notification constructor (top-level documents only). Holds the
// placeholder `shim_platform_placeholder`, which the service fills at start-up.
extern const std::string_view shim_script;
// module.js: the `notification` member of the page API object; one of the definition's two
// global page-API scripts.
extern const std::string_view module_script;

inline constexpr std::string_view shim_platform_placeholder = "__ORVANE_NOTIFICATIONS_ALWAYS_DENIED__";

// The shim with its platform switch set: true makes every page read "denied" without asking.
std::string render_shim_script(bool always_denied);

}  // namespace orvane::notifications
