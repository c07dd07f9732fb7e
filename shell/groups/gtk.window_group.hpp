// The command group "window": what a page may read about its window and the screens, and the
// maximise toggle its drag regions use. Sizes and positions are in physical pixels.
//
//   get_all_windows → [label]                   scale_factor → number
//   inner_position, outer_position → {x, y}     inner_size, outer_size → {width, height}
//   is_fullscreen, is_minimized, is_maximized, is_focused, is_decorated, is_resizable,
//   is_maximizable, is_minimizable, is_closable, is_visible, is_enabled,
//   is_always_on_top → boolean                  title → text
//   current_monitor, primary_monitor, monitor_from_point {x, y} → Monitor | null
//   available_monitors → [Monitor]              cursor_position → {x, y}
//   theme → "light" | "dark"                    activity_name, scene_identifier → null
//   internal_toggle_maximize → null (toggles the calling window)
// Monitor = {name, size: {width, height}, position: {x, y}, scaleFactor,
//            workArea: {position: {x, y}, size: {width, height}}}.
// Every reading command takes an optional {label} naming another window; the default is the
// calling page's window.
#pragma once

#include "bridge/command_group.hpp"

namespace orvane::shell {
class Shell;
}

namespace orvane::shell::groups {

class WindowGroup final : public bridge::CommandGroup {
 public:
  explicit WindowGroup(Shell& shell) : shell_(shell) {}

  std::string_view name() const override { return "window"; }
  bool handle(const bridge::Command& command, bridge::Answer answer) override;
  std::string page_script() const override;

 private:
  Shell& shell_;
};

}  // namespace orvane::shell::groups
