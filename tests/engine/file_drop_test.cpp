// A real file drag (XDND between two X windows, driven by the pointer through xdotool) onto the
// main window: the shell reports it as drag ShellEvents; the page's own drop handlers see nothing.
#include <gtest/gtest.h>

#include <string>

#include "engine/support/engine_support.hpp"

// Last: X11 headers define macros (None, Bool) that clash with the test framework.
#include <gdk/gdkx.h>

namespace orvane::testing {
namespace {

// A small window at the screen's top-left corner that offers one file as text/uri-list.
GtkWidget* make_drag_source(const std::string& uri) {
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 120, 120);
  gtk_window_move(GTK_WINDOW(window), 0, 0);
  GtkWidget* box = gtk_event_box_new();
  gtk_container_add(GTK_CONTAINER(window), box);
  static const GtkTargetEntry targets[] = {{const_cast<char*>("text/uri-list"), 0, 0}};
  gtk_drag_source_set(box, GDK_BUTTON1_MASK, targets, 1, GDK_ACTION_COPY);
  auto* stored = new std::string(uri + "\r\n");
  g_signal_connect_data(
      box, "drag-data-get",
      G_CALLBACK(+[](GtkWidget*, GdkDragContext*, GtkSelectionData* data, guint, guint, gpointer text) {
        const auto* uri_list = static_cast<std::string*>(text);
        gtk_selection_data_set(data, gdk_atom_intern_static_string("text/uri-list"), 8,
                               reinterpret_cast<const guchar*>(uri_list->data()), static_cast<int>(uri_list->size()));
      }),
      stored, +[](gpointer text, GClosure*) { delete static_cast<std::string*>(text); }, GConnectFlags{});
  gtk_widget_show_all(window);
  return window;
}

TEST(FileDrop, ReachesShellEventListenersAndNotThePage) {
  TestApp app;
  ASSERT_TRUE(wait_for_load(app.view(), "orvane://localhost"));
  // The launcher's own timer tries the (unreachable) default server; the launcher stays, local.
  pump_for(1.0);
  const Json listening = run_js(app.view(), R"(
    window.seen = {shell: [], page: 0};
    for (const kind of ['drag-enter', 'drag-over', 'drag-drop', 'drag-leave'])
      await window.__ORVANE__.event.listen('orvane://' + kind, (event) => window.seen.shell.push(
          {kind, paths: event.payload.paths ?? null}));
    for (const type of ['dragenter', 'dragover', 'drop'])
      document.addEventListener(type, () => window.seen.page++, true);
    return true;)");
  ASSERT_EQ(listening, true);

  GtkWidget* source = make_drag_source("file:///tmp/orvane-drop-test.txt");
  pump_for(0.5);
  int view_x = 0, view_y = 0;
  gdk_window_get_origin(gtk_widget_get_window(GTK_WIDGET(app.view())), &view_x, &view_y);
  const int target_x = view_x + 300, target_y = view_y + 300;

  xdotool("mousemove 60 60 mousedown 1");
  for (int step = 1; step <= 10; ++step) {
    xdotool("mousemove " + std::to_string(60 + (target_x - 60) * step / 10) + " " +
            std::to_string(60 + (target_y - 60) * step / 10));
    pump_for(0.1);
  }
  pump_for(0.3);
  xdotool("mouseup 1");

  Json seen;
  ASSERT_TRUE(wait_until([&] {
    seen = run_js(app.view(), "return window.seen;");
    for (const auto& event : seen["shell"])
      if (event["kind"] == "drag-drop") return true;
    return false;
  }, 10)) << seen.dump();
  EXPECT_EQ(seen["page"], 0) << seen.dump();
  bool entered = false;
  for (const auto& event : seen["shell"]) {
    if (event["kind"] == "drag-enter") entered = true;
    if (event["kind"] == "drag-drop") {
      EXPECT_EQ(event["paths"], Json::array({"/tmp/orvane-drop-test.txt"}));
    }
  }
  EXPECT_TRUE(entered) << seen.dump();
  EXPECT_EQ(std::string(webkit_web_view_get_uri(app.view())).rfind("orvane://localhost", 0), 0u);
  gtk_widget_destroy(source);
}

}  // namespace
}  // namespace orvane::testing
