/*
 * Implements the window command group on GTK 3. Every command's work is posted to the main thread,
 * and most commands are reads found by word in a static table of lambdas that query one target
 * window. The target is the calling page's window unless a label argument names another. Positions
 * and sizes come from GDK in logical units and are multiplied by the window's or monitor's scale
 * factor, so the page sees physical pixels. The only command that changes a window is the maximise
 * toggle, and it acts on the caller's own window alone.
 */
#include "shell/groups/gtk.window_group.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>

#include "shell/groups/command_arguments.hpp"
#include "shell/groups/main_thread_answer.hpp"
#include "shell/groups/page_scripts.hpp"
#include "shell/shell.hpp"

namespace orvane::shell::groups {

namespace {

using bridge::Json;

Json point(double x, double y) { return Json{{"x", x}, {"y", y}}; }
Json extent(double width, double height) { return Json{{"width", width}, {"height", height}}; }

// GDK's integer scale, e.g. 2 on a HiDPI monitor, by which logical coordinates become physical
// ones.
int scale_of(GtkWindow* window) { return gtk_widget_get_scale_factor(GTK_WIDGET(window)); }

GdkWindowState state_of(GtkWindow* window) {
  GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(window));
  // A window that is not realised yet has no GdkWindow and reports no state bits, so every state
  // flag then reads false.
  return surface ? gdk_window_get_state(surface) : static_cast<GdkWindowState>(0);
}

// The frame including what the window manager draws around the window, in GDK coordinates.
GdkRectangle frame_of(GtkWindow* window) {
  GdkRectangle frame{};
  if (GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(window))) {
    gdk_window_get_frame_extents(surface, &frame);
  } else {
    // Without a GdkWindow there are no frame extents, so the position and size GTK tracks are used
    // instead, which leave out the window manager's decorations.
    gtk_window_get_position(window, &frame.x, &frame.y);
    gtk_window_get_size(window, &frame.width, &frame.height);
  }
  return frame;
}

Json monitor_json(GdkMonitor* monitor) {
  // No monitor gives JSON null, which is what the monitor commands answer when nothing matches.
  if (!monitor) return nullptr;
  const int scale = gdk_monitor_get_scale_factor(monitor);
  GdkRectangle geometry{}, work_area{};
  gdk_monitor_get_geometry(monitor, &geometry);
  gdk_monitor_get_workarea(monitor, &work_area);
  const char* model = gdk_monitor_get_model(monitor);
  // Each monitor is scaled by its own factor, e.g. a 1920x1080 logical geometry at scale 2 is
  // reported as 3840x2160; a missing model name becomes null.
  return Json{{"name", model ? Json(model) : Json(nullptr)},
              {"size", extent(geometry.width * scale, geometry.height * scale)},
              {"position", point(geometry.x * scale, geometry.y * scale)},
              {"scaleFactor", scale},
              {"workArea",
               {{"position", point(work_area.x * scale, work_area.y * scale)},
                {"size", extent(work_area.width * scale, work_area.height * scale)}}}};
}

std::vector<GdkMonitor*> monitors_of(GdkDisplay* display) {
  std::vector<GdkMonitor*> monitors;
  const int count = gdk_display_get_n_monitors(display);
  for (int i = 0; i < count; ++i)
    if (GdkMonitor* monitor = gdk_display_get_monitor(display, i)) monitors.push_back(monitor);
  return monitors;
}

// The monitor whose physical rectangle holds the physical point, or none.
GdkMonitor* monitor_holding(GdkDisplay* display, double x, double y) {
  for (GdkMonitor* monitor : monitors_of(display)) {
    const int scale = gdk_monitor_get_scale_factor(monitor);
    GdkRectangle geometry{};
    gdk_monitor_get_geometry(monitor, &geometry);
    // Edges are compared in physical pixels, the units the page's point arrives in; left and top
    // are inclusive while right and bottom are exclusive, so a point on a shared border belongs to
    // the monitor to the right or below.
    const double left = geometry.x * scale, top = geometry.y * scale;
    if (x >= left && y >= top && x < left + geometry.width * scale && y < top + geometry.height * scale)
      return monitor;
  }
  return nullptr;
}

bool contains_dark(const char* text) {
  if (!text) return false;
  std::string lowered(text);
  // Lowered first so the match ignores case: "Adwaita-Dark" and "adwaita:dark" both count, and a
  // null text never does.
  std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  return lowered.find("dark") != std::string::npos;
}

std::string theme_of(GtkWindow* window) {
  GtkSettings* settings = gtk_widget_get_settings(GTK_WIDGET(window));
  gboolean prefer_dark = FALSE;
  gchar* theme_name = nullptr;
  g_object_get(settings, "gtk-application-prefer-dark-theme", &prefer_dark, "gtk-theme-name", &theme_name,
               nullptr);
  // GTK_THEME ("Adwaita:dark") overrides the theme without changing the setting.
  const bool dark = prefer_dark || contains_dark(theme_name) || contains_dark(std::getenv("GTK_THEME"));
  // g_object_get hands out its own copy of a string property, which must be freed here.
  g_free(theme_name);
  return dark ? "dark" : "light";
}

const WindowDefinition* definition_of(Shell& shell, const std::string& label) {
  // A linear search of the configured windows by label; a window with no definition gives null.
  for (const auto& definition : shell.definition().config.app.windows)
    if (definition.label == label) return &definition;
  return nullptr;
}

bool is_maximizable(Shell& shell, const ShellWindow& entry) {
  const WindowDefinition* definition = definition_of(shell, entry.label);
  // Without a definition resizability alone decides, while a definition can forbid maximising even
  // a resizable window.
  return gtk_window_get_resizable(entry.window) && (!definition || definition->maximizable);
}

using Reading = std::function<Result<Json>(Shell&, const ShellWindow&)>;

Json flag(bool value) { return Json(value); }

// Built on first use and never changed afterwards; std::less<> lets find take the command's word
// without building a key.
const std::map<std::string, Reading, std::less<>>& readings() {
  static const std::map<std::string, Reading, std::less<>> table = {
      {"scale_factor", [](Shell&, const ShellWindow& w) -> Result<Json> { return Json(scale_of(w.window)); }},
      {"inner_position",
       [](Shell&, const ShellWindow& w) -> Result<Json> {
         int x = 0, y = 0;
         if (GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(w.window))) {
           // The client area's origin on screen, without the frame; an unrealised window falls
           // back to the position GTK tracks.
           gdk_window_get_origin(surface, &x, &y);
         } else {
           gtk_window_get_position(w.window, &x, &y);
         }
         const int scale = scale_of(w.window);
         return point(x * scale, y * scale);
       }},
      {"outer_position",
       [](Shell&, const ShellWindow& w) -> Result<Json> {
         const GdkRectangle frame = frame_of(w.window);
         const int scale = scale_of(w.window);
         return point(frame.x * scale, frame.y * scale);
       }},
      {"inner_size",
       [](Shell&, const ShellWindow& w) -> Result<Json> {
         int width = 0, height = 0;
         // The size GTK tracks for the window, without the frame, scaled the same way as the
         // positions.
         gtk_window_get_size(w.window, &width, &height);
         const int scale = scale_of(w.window);
         return extent(width * scale, height * scale);
       }},
      {"outer_size",
       [](Shell&, const ShellWindow& w) -> Result<Json> {
         const GdkRectangle frame = frame_of(w.window);
         const int scale = scale_of(w.window);
         return extent(frame.width * scale, frame.height * scale);
       }},
      {"is_fullscreen",
       [](Shell&, const ShellWindow& w) -> Result<Json> {
         // The mask test yields a non-zero value when the bit is set, which flag turns into true.
         return flag(state_of(w.window) & GDK_WINDOW_STATE_FULLSCREEN);
       }},
      {"is_minimized",
       [](Shell&, const ShellWindow& w) -> Result<Json> {
         return flag(state_of(w.window) & GDK_WINDOW_STATE_ICONIFIED);
       }},
      {"is_maximized",
       [](Shell&, const ShellWindow& w) -> Result<Json> { return flag(gtk_window_is_maximized(w.window)); }},
      {"is_focused",
       [](Shell&, const ShellWindow& w) -> Result<Json> { return flag(gtk_window_is_active(w.window)); }},
      {"is_decorated",
       [](Shell&, const ShellWindow& w) -> Result<Json> { return flag(gtk_window_get_decorated(w.window)); }},
      {"is_resizable",
       [](Shell&, const ShellWindow& w) -> Result<Json> { return flag(gtk_window_get_resizable(w.window)); }},
      {"is_maximizable",
       [](Shell& s, const ShellWindow& w) -> Result<Json> { return flag(is_maximizable(s, w)); }},
      {"is_minimizable",
       [](Shell& s, const ShellWindow& w) -> Result<Json> {
         // GTK has no switch for this; an ordinary toplevel can be minimised unless the
         // definition says otherwise.
         const WindowDefinition* definition = definition_of(s, w.label);
         // Dialogs, menus and every other non-normal type hint count as not minimisable.
         return flag(gtk_window_get_type_hint(w.window) == GDK_WINDOW_TYPE_HINT_NORMAL &&
                     (!definition || definition->minimizable));
       }},
      {"is_closable",
       [](Shell&, const ShellWindow& w) -> Result<Json> { return flag(gtk_window_get_deletable(w.window)); }},
      {"is_visible",
       [](Shell&, const ShellWindow& w) -> Result<Json> {
         return flag(gtk_widget_is_visible(GTK_WIDGET(w.window)));
       }},
      {"is_enabled",
       [](Shell&, const ShellWindow& w) -> Result<Json> {
         return flag(gtk_widget_is_sensitive(GTK_WIDGET(w.window)));
       }},
      {"is_always_on_top",
       [](Shell&, const ShellWindow& w) -> Result<Json> {
         return flag(state_of(w.window) & GDK_WINDOW_STATE_ABOVE);
       }},
      {"title",
       [](Shell&, const ShellWindow& w) -> Result<Json> {
         const char* title = gtk_window_get_title(w.window);
         // A window with no title reads as empty text, not as null.
         return Json(title ? title : "");
       }},
      {"current_monitor",
       [](Shell&, const ShellWindow& w) -> Result<Json> {
         GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(w.window));
         // An unrealised window is on no monitor yet, so the answer is null.
         if (!surface) return Json(nullptr);
         return monitor_json(gdk_display_get_monitor_at_window(gdk_window_get_display(surface), surface));
       }},
      {"primary_monitor",
       [](Shell&, const ShellWindow& w) -> Result<Json> {
         return monitor_json(gdk_display_get_primary_monitor(gtk_widget_get_display(GTK_WIDGET(w.window))));
       }},
      {"available_monitors",
       [](Shell&, const ShellWindow& w) -> Result<Json> {
         Json list = Json::array();
         for (GdkMonitor* monitor : monitors_of(gtk_widget_get_display(GTK_WIDGET(w.window))))
           list.push_back(monitor_json(monitor));
         return list;
       }},
      {"cursor_position",
       [](Shell&, const ShellWindow& w) -> Result<Json> {
         GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(w.window));
         GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
         // With no pointer device the command is rejected rather than answering a position.
         if (!pointer) return make_error("there is no pointer device");
         int x = 0, y = 0;
         // The position is scaled by the calling window's factor, not by the factor of the monitor
         // under the pointer.
         gdk_device_get_position(pointer, nullptr, &x, &y);
         const int scale = scale_of(w.window);
         return point(x * scale, y * scale);
       }},
      {"theme", [](Shell&, const ShellWindow& w) -> Result<Json> { return Json(theme_of(w.window)); }},
      // Identifiers of Android activities and iOS scenes: nothing on this desktop.
      {"activity_name", [](Shell&, const ShellWindow&) -> Result<Json> { return Json(nullptr); }},
      {"scene_identifier", [](Shell&, const ShellWindow&) -> Result<Json> { return Json(nullptr); }},
  };
  return table;
}

// Resolves the target: the caller's own label, or the label argument when allowed. A label of the
// wrong type fails the command, while an absent or null label keeps the caller's.
Result<ShellWindow*> target_window(Shell& shell, const bridge::Command& command, bool allow_other_label) {
  std::string label = command.caller.window_label;
  if (allow_other_label) {
    auto given = CommandArguments(command).optional_text("label");
    if (!given) return given.error();
    if (given.value()) label = *given.value();
  }
  ShellWindow* entry = shell.find_window(label);
  if (!entry) return make_error("window `" + label + "` not found");
  return entry;
}

}  // namespace

// Pages get the drag-region script, whose maximise toggling is served by internal_toggle_maximize
// below.
std::string WindowGroup::page_script() const { return std::string(drag_region_script); }

bool WindowGroup::handle(const bridge::Command& command, bridge::Answer answer) {
  // A pointer to the shell is captured rather than this, so the posted work reaches the shell
  // directly; the shell must outlive that work.
  Shell* shell = &shell_;
  const std::string& word = command.word;

  if (word == "get_all_windows") {
    // Labels are listed in the iteration order of the shell's window map.
    answer_on_main(std::move(answer), [shell]() -> Result<Json> {
      Json labels = Json::array();
      for (const auto& [window, entry] : shell->windows()) labels.push_back(entry.label);
      return labels;
    });
    return true;
  }

  if (word == "internal_toggle_maximize") {
    // Only ever the calling page's own window.
    answer_on_main(std::move(answer), [shell, command]() -> Result<Json> {
      auto entry = target_window(*shell, command, false);
      if (!entry) return entry.error();
      ShellWindow& window = *entry.value();
      // A window that cannot be maximised is left alone, and the command still succeeds with null.
      if (!is_maximizable(*shell, window)) return Json(nullptr);
      if (gtk_window_is_maximized(window.window)) {
        gtk_window_unmaximize(window.window);
      } else {
        gtk_window_maximize(window.window);
      }
      return Json(nullptr);
    });
    return true;
  }

  if (word == "monitor_from_point") {
    answer_on_main(std::move(answer), [shell, command]() -> Result<Json> {
      const CommandArguments arguments(command);
      auto x = arguments.number("x");
      if (!x) return x.error();
      auto y = arguments.number("y");
      if (!y) return y.error();
      auto entry = target_window(*shell, command, true);
      if (!entry) return entry.error();
      GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(entry.value()->window));
      // x and y are read before the label, so a bad coordinate is the error reported first; a
      // point outside every monitor answers null.
      return monitor_json(monitor_holding(display, x.value(), y.value()));
    });
    return true;
  }

  // Words not in the table are declined with false, and the answer is left unused.
  const auto reading = readings().find(word);
  if (reading == readings().end()) return false;
  // The table lookup happens now, on the calling thread, and the reading lambda is copied into the
  // closure; only the window lookup and the read itself wait for the main thread.
  answer_on_main(std::move(answer), [shell, command, read = reading->second]() -> Result<Json> {
    auto entry = target_window(*shell, command, true);
    if (!entry) return entry.error();
    return read(*shell, *entry.value());
  });
  return true;
}

}  // namespace orvane::shell::groups
