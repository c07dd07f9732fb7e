// The command group "webview": which web views exist and where they sit in their windows.
// Sizes and positions are in physical pixels, relative to the window's client area.
//
//   get_all_webviews → [{label, windowLabel}]
//   webview_position {label?} → {x, y}          webview_size {label?} → {width, height}
//   internal_toggle_devtools → null (the web inspector is not available)
// Its page script replaces window.print with a call of "plugin:webview|print".
#pragma once

#include "bridge/command_group.hpp"

namespace orvane::shell {
class Shell;
}

namespace orvane::shell::groups {

class WebviewGroup final : public bridge::CommandGroup {
 public:
  explicit WebviewGroup(Shell& shell) : shell_(shell) {}

  std::string_view name() const override { return "webview"; }
  bool handle(const bridge::Command& command, bridge::Answer answer) override;
  std::string page_script() const override;

 private:
  Shell& shell_;
};

}  // namespace orvane::shell::groups
