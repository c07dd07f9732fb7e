/*
 * Answers queries about the shell's web views. Each command that reads GTK state runs in a lambda
 * passed to answer_on_main, and each such lambda holds its own copy of the command. target_view
 * picks the web view named by the optional label, or else the caller's own.
 */
#include "shell/groups/wkg.webview_group.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "shell/groups/command_arguments.hpp"
#include "shell/groups/main_thread_answer.hpp"
#include "shell/groups/page_scripts.hpp"
#include "shell/shell.hpp"

namespace orvane::shell::groups {

namespace {

using bridge::Json;

// Every window holds one web view, known by the window's label.
Result<ShellWindow*> target_view(Shell& shell, const bridge::Command& command) {
  auto given = CommandArguments(command).optional_text("label");
  if (!given) return given.error();
  // Without a label, the caller's own web view is the target. A window without a view counts as
  // not found.
  const std::string label = given.value().value_or(command.caller.webview_label);
  ShellWindow* entry = shell.find_window(label);
  if (!entry || !entry->view) return make_error("webview `" + label + "` not found");
  return entry;
}

}  // namespace

std::string WebviewGroup::page_script() const { return std::string(print_script); }

bool WebviewGroup::handle(const bridge::Command& command, bridge::Answer answer) {
  Shell* shell = &shell_;
  const std::string& word = command.word;

  if (word == "get_all_webviews") {
    answer_on_main(std::move(answer), [shell]() -> Result<Json> {
      Json views = Json::array();
      for (const auto& [window, entry] : shell->windows())
        if (entry.view) views.push_back(Json{{"label", entry.label}, {"windowLabel", entry.label}});
      return views;
    });
    return true;
  }
  if (word == "webview_position") {
    answer_on_main(std::move(answer), [shell, command]() -> Result<Json> {
      auto entry = target_view(*shell, command);
      if (!entry) return entry.error();
      int x = 0, y = 0;
      GtkWidget* view = GTK_WIDGET(entry.value()->view);
      // The offset is taken in the window's coordinates. If GTK cannot translate it, 0, 0 is
      // reported.
      if (!gtk_widget_translate_coordinates(view, GTK_WIDGET(entry.value()->window), 0, 0, &x, &y)) x = y = 0;
      // Logical GTK units are multiplied by the scale factor to give physical pixels: at scale 2,
      // an offset of 10, 20 reports 20, 40.
      const int scale = gtk_widget_get_scale_factor(view);
      return Json{{"x", x * scale}, {"y", y * scale}};
    });
    return true;
  }
  if (word == "webview_size") {
    answer_on_main(std::move(answer), [shell, command]() -> Result<Json> {
      auto entry = target_view(*shell, command);
      if (!entry) return entry.error();
      GtkWidget* view = GTK_WIDGET(entry.value()->view);
      const int scale = gtk_widget_get_scale_factor(view);
      return Json{{"width", gtk_widget_get_allocated_width(view) * scale},
                  {"height", gtk_widget_get_allocated_height(view) * scale}};
    });
    return true;
  }
  if (word == "internal_toggle_devtools") {
    // The inspector is switched off for every web view, so there is nothing to toggle.
    answer.resolve(nullptr);
    return true;
  }
  return false;
}

}  // namespace orvane::shell::groups
