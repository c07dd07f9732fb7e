// The window's own happenings as ShellEvents: resized, moved, close requested, destroyed, focus,
// blur, scale and theme changes. One watch per GtkWindow.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <gtk/gtk.h>
#include <nlohmann/json.hpp>

namespace orvane::bridge {

class WindowWatch {
 public:
  using Emit = std::function<void(std::string_view event, nlohmann::json payload)>;
  // Whether a page of the window listens for `event`.
  using Listens = std::function<bool(std::string_view event)>;

  // `gone` runs once, when the window is destroyed (after the destroyed event).
  WindowWatch(GtkWindow* window, std::string label, Emit emit, Listens listens, std::function<void()> gone);
  ~WindowWatch();
  WindowWatch(const WindowWatch&) = delete;
  WindowWatch& operator=(const WindowWatch&) = delete;

  const std::string& label() const { return label_; }

 private:
  void on_configure(const GdkEventConfigure& event);
  gboolean on_delete();
  void on_scale_changed();
  void on_theme_changed();
  nlohmann::json physical_size() const;

  GtkWindow* window_;
  std::string label_;
  Emit emit_;
  Listens listens_;
  std::function<void()> gone_;
  GtkSettings* settings_;
  std::vector<gulong> window_handlers_;
  std::vector<gulong> settings_handlers_;
  int x_ = 0, y_ = 0, width_ = 0, height_ = 0, scale_ = 1;
  bool configured_ = false;
  std::string theme_;
};

}  // namespace orvane::bridge
