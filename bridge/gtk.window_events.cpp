/*
 * Turns a GtkWindow's signals into named shell events for its pages. The constructor connects
 * handlers for configure, delete, focus, scale-factor and destroy on the window, and for two theme
 * properties on the window's GtkSettings; each calls back through the captured watch pointer.
 * Every handler runs its work inside `guarded`, so a failing emit is logged, never thrown into
 * GTK. The watch keeps the last position, size, scale and theme so that only real changes are
 * emitted, and it reports positions and sizes multiplied by the scale factor. The destroy handler
 * runs `gone` as its last step.
 */
#include "bridge/gtk.window_events.hpp"

#include <algorithm>
#include <cctype>
#include <exception>
#include <utility>

#include "bridge/events.hpp"
#include "shell/gobject_ptr.hpp"

namespace orvane::bridge {

namespace {

// The desktop's theme as pages know it. GTK has no light/dark switch of its own beyond the
// application preference; dark theme variants are conventionally named "…-dark".
std::string theme_of(GtkSettings* settings) {
  // g_object_get fills both out-parameters in one call; the theme name comes back as a newly
  // allocated copy, so it is freed right after being copied.
  gboolean prefer_dark = FALSE;
  gchar* name = nullptr;
  g_object_get(settings, "gtk-application-prefer-dark-theme", &prefer_dark, "gtk-theme-name", &name, nullptr);
  std::string lowered = name ? name : "";
  g_free(name);
  std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  // Any name containing "dark" anywhere counts, not only as a suffix: prefer_dark FALSE with
  // "Adwaita-Dark" lowers to "adwaita-dark" and gives "dark". A null name is empty and gives
  // "light" unless dark is preferred.
  return prefer_dark || lowered.find("dark") != std::string::npos ? "dark" : "light";
}

// Signal handlers run inside GTK's emission: nothing may be thrown back into it.
template <typename Function>
auto guarded(Function function, decltype(function()) fallback) noexcept {
  try {
    return function();
  } catch (const std::exception& failure) {
    g_warning("orvane: a window event could not be sent to the page: %s", failure.what());
  } catch (...) {
    g_warning("orvane: a window event could not be sent to the page");
  }
  return fallback;
}

}  // namespace

WindowWatch::WindowWatch(GtkWindow* window, std::string label, Emit emit, Listens listens,
                         std::function<void()> gone)
    : window_(window),
      label_(std::move(label)),
      emit_(std::move(emit)),
      listens_(std::move(listens)),
      gone_(std::move(gone)),
      settings_(gtk_widget_get_settings(GTK_WIDGET(window))),
      scale_(gtk_widget_get_scale_factor(GTK_WIDGET(window))),
      theme_(theme_of(settings_)) {
  using shell::connect_signal;
  // The handlers capture this raw pointer; they rely on the destructor disconnecting them before
  // the watch is freed.
  auto* self = this;
  window_handlers_.push_back(
      connect_signal<gboolean(GdkEvent*)>(window, "configure-event", [self](GdkEvent* event) {
        return guarded(
            [&] {
              self->on_configure(event->configure);
              // Returning FALSE lets GTK go on with its own handling of the configure event.
              return FALSE;
            },
            FALSE);
      }));
  window_handlers_.push_back(connect_signal<gboolean(GdkEvent*)>(window, "delete-event", [self](GdkEvent*) {
    // TRUE from on_delete marks the delete event handled, so GTK does not close the window; FALSE
    // lets the default close go ahead.
    return guarded([&] { return self->on_delete(); }, FALSE);
  }));
  const std::pair<const char*, std::string_view> focus_signals[] = {{"focus-in-event", shell_events::focus},
                                                                     {"focus-out-event", shell_events::blur}};
  for (const auto& [signal, event] : focus_signals) {
    // `event` is captured by value for each signal, so focus-in emits focus and focus-out emits
    // blur, each with a null payload.
    window_handlers_.push_back(connect_signal<gboolean(GdkEvent*)>(window, signal, [self, event](GdkEvent*) {
      return guarded(
          [&] {
            self->emit_(event, nullptr);
            return FALSE;
          },
          FALSE);
    }));
  }
  window_handlers_.push_back(
      connect_signal<void(GParamSpec*)>(window, "notify::scale-factor", [self](GParamSpec*) {
        // on_scale_changed re-reads and compares the scale, so a notification without an actual
        // change emits nothing.
        guarded(
            [&] {
              self->on_scale_changed();
              return 0;
            },
            0);
      }));
  window_handlers_.push_back(connect_signal<void()>(window, "destroy", [self] {
    guarded(
        [&] {
          self->emit_(shell_events::destroyed, nlohmann::json{{"label", self->label_}});
          return 0;
        },
        0);
    // The watch goes away here, so this is the last thing it does.
    auto gone = std::move(self->gone_);
    // gone_ was moved into a local first because calling it erases this watch, which would destroy
    // the member while it runs.
    if (gone) gone();
  }));
  // Either property can flip the theme; both go through on_theme_changed, which emits only when
  // the derived word differs.
  for (const char* property : {"notify::gtk-application-prefer-dark-theme", "notify::gtk-theme-name"}) {
    settings_handlers_.push_back(connect_signal<void(GParamSpec*)>(settings_, property, [self](GParamSpec*) {
      guarded(
          [&] {
            self->on_theme_changed();
            return 0;
          },
          0);
    }));
  }
}

WindowWatch::~WindowWatch() {
  // Window handlers are checked before disconnecting because the window may already be destroyed.
  for (gulong handler : settings_handlers_) g_signal_handler_disconnect(settings_, handler);
  for (gulong handler : window_handlers_)
    if (g_signal_handler_is_connected(window_, handler)) g_signal_handler_disconnect(window_, handler);
}

nlohmann::json WindowWatch::physical_size() const {
  // Logical size times the integer scale: an 800×600 window at scale 2 reports 1600×1200.
  return {{"width", width_ * scale_}, {"height", height_ * scale_}};
}

void WindowWatch::on_configure(const GdkEventConfigure& event) {
  // The first configure always counts as both a resize and a move, since there is no earlier value
  // to compare with.
  const bool resized = !configured_ || event.width != width_ || event.height != height_;
  const bool moved = !configured_ || event.x != x_ || event.y != y_;
  configured_ = true;
  x_ = event.x;
  y_ = event.y;
  width_ = event.width;
  height_ = event.height;
  if (resized) emit_(shell_events::resized, physical_size());
  if (moved) emit_(shell_events::moved, {{"x", x_ * scale_}, {"y", y_ * scale_}});
}

gboolean WindowWatch::on_delete() {
  // A page that listens decides; the window stays open until it is destroyed by command.
  if (!listens_(shell_events::close_requested)) return FALSE;
  emit_(shell_events::close_requested, nullptr);
  return TRUE;
}

void WindowWatch::on_scale_changed() {
  const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(window_));
  if (scale == scale_) return;
  scale_ = scale;
  // The size goes along because the physical size changes with the scale even when the logical
  // size does not.
  emit_(shell_events::scale_changed, {{"scaleFactor", scale_}, {"size", physical_size()}});
}

void WindowWatch::on_theme_changed() {
  std::string theme = theme_of(settings_);
  // Compares the derived word only: switching from one dark theme to another leaves "dark" and
  // emits nothing.
  if (theme == theme_) return;
  theme_ = std::move(theme);
  emit_(shell_events::theme_changed, theme_);
}

}  // namespace orvane::bridge
