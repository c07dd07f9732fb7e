// The built-in groups' page scripts, embedded at build time from shell/groups/scripts/*.js.
#pragma once

#include <string_view>

namespace orvane::shell::groups {

// drag_region.js: window dragging and maximise toggling from marked-up page regions.
extern const std::string_view drag_region_script;
// print.js: window.print asks the shell to print instead of opening the engine's dialog.
extern const std::string_view print_script;

// The attribute that marks a drag region in page markup.
inline constexpr std::string_view drag_region_attribute = "data-orvane-drag-region";

}  // namespace orvane::shell::groups
