// The window shell: application object and event loop, the window store, window and web view
// creation, and the page bridge every web view gets.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "app/default_menu.hpp"
#include "app/definition.hpp"
#include "app/result.hpp"
#include "bridge/command_group.hpp"
#include "shell/gobject_ptr.hpp"
#include "shell/wkg.policies.hpp"

namespace orvane::bridge {
class PageBridge;
}
namespace orvane::assets {
class AppSchemeHandler;
}

namespace orvane::shell {

// What start-up hands to the shell before the definition exists: the per-run key, the rendered
// transport script and the command groups registered so far.
class ShellBuilder {
 public:
  // Makes the invoke key and renders the transport script (start-up steps 1 and 2).
  static Result<ShellBuilder> create();

  void register_group(std::unique_ptr<bridge::CommandGroup> group);

 private:
  friend class Shell;
  ShellBuilder() = default;
  std::string invoke_key_;
  std::string transport_script_;
  std::vector<std::unique_ptr<bridge::CommandGroup>> groups_;
};

struct ShellOptions {
  // Single-instance behaviour through the session bus. Engine tests turn it off so that test
  // processes running side by side do not hand their activation to each other.
  bool single_instance = true;
};

struct ShellWindow {
  std::string label;
  GtkWindow* window = nullptr;   // owned by GTK (toplevel); removed from the store on destroy
  WebKitWebView* view = nullptr;  // owned by its window
};

class Shell {
 public:
  // Builds the application object, the menu and the command groups; runs each group's setup.
  static Result<std::unique_ptr<Shell>> build(ShellBuilder builder, AppDefinition definition,
                                              ShellOptions options = {});
  ~Shell();
  Shell(const Shell&) = delete;
  Shell& operator=(const Shell&) = delete;

  // Hands the main thread to the event loop; returns the process exit status when it ends.
  int run();

  // Creates a window for every window definition whose `create` is true. Called once when the
  // launch has finished; engine tests call it directly.
  Result<void> create_startup_windows();

  // Creates one window (and its web view) from `window_definition` and starts its first load.
  Result<ShellWindow*> create_window(const WindowDefinition& window_definition);

  const AppDefinition& definition() const { return definition_; }
  GtkApplication* application() const { return application_.get(); }
  bridge::PageBridge& page_bridge() { return *bridge_; }
  const std::map<GtkWindow*, ShellWindow>& windows() const { return window_store_; }
  ShellWindow* find_window(const std::string& label);

  // Brings the main window to the front (a clicked notification does this).
  void present_main_window();

  // A file drag over a window's web view, reported to its pages as shell events.
  void emit_file_drop(const std::string& window_label, DropPhase phase, const std::vector<std::string>& paths,
                      double x, double y);

 private:
  Shell(AppDefinition definition, ShellOptions options);
  void on_activate();
  void on_shutdown();
  void on_window_destroyed(GtkWindow* window);
  WebKitWebContext* web_context();

  AppDefinition definition_;
  ShellOptions options_;
  GObjectPtr<GtkApplication> application_;
  GObjectPtr<WebKitWebContext> web_context_;
  std::unique_ptr<bridge::PageBridge> bridge_;
  std::unique_ptr<assets::AppSchemeHandler> scheme_handler_;
  std::map<GtkWindow*, ShellWindow> window_store_;
  DefaultMenu menu_;
  GObjectPtr<GdkPixbuf> menu_logo_;
  bool launched_ = false;
  bool exit_handled_ = false;
};

}  // namespace orvane::shell
