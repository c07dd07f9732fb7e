/*
 * Does its work on the main thread. It looks up the web view, marks it with a GObject data key so
 * that a later call returns early, and connects two handlers that clear the view's resources from
 * the shared table. Each handler holds its own shared_ptr, which keeps the table alive while the
 * handler is connected.
 */
#include "shell/groups/wkg.resource_watch.hpp"

#include <webkit2/webkit2.h>

#include "app/tasks.hpp"
#include "shell/gobject_ptr.hpp"
#include "shell/shell.hpp"

namespace orvane::shell::groups {

namespace {

constexpr const char* watched_key = "orvane-resource-watch";

}  // namespace

void watch_document_changes(Shell& shell, std::string webview_label, std::shared_ptr<ResourceTable> table) {
  Shell* owner = &shell;
  post_to_main([owner, label = std::move(webview_label), table = std::move(table)] {
    ShellWindow* entry = owner->find_window(label);
    if (!entry || !entry->view) {
      table->drop_web_view(label);  // already gone
      return;
    }
    WebKitWebView* view = entry->view;
    if (g_object_get_data(G_OBJECT(view), watched_key)) return;
    g_object_set_data(G_OBJECT(view), watched_key, GINT_TO_POINTER(1));

    // A committed load is a new document: the old one cannot reach its resources any more.
    connect_signal<void(WebKitLoadEvent)>(view, "load-changed", [label, table](WebKitLoadEvent event) {
      if (event == WEBKIT_LOAD_COMMITTED) table->drop_web_view(label);
    });
    connect_signal<void()>(view, "destroy", [label, table] { table->drop_web_view(label); });
  });
}

}  // namespace orvane::shell::groups
