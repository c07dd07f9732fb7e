// The native end of the page bridge: the scripts every page gets, the "ipc" scheme and the
// script-message channel, dispatch to command groups, and events into pages.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <webkit2/webkit2.h>

#include "app/definition.hpp"
#include "app/result.hpp"
#include "bridge/command_group.hpp"
#include "bridge/events.hpp"

namespace orvane::bridge {

// Start-up step 2: the transport script with its four placeholders filled. Made once per run.
Result<std::string> render_transport_script(std::string_view invoke_key);

class PageBridge {
 public:
  // `groups` in registration order. The bridge adds its own "event" group (unless one is given)
  // and the internal channel group after them.
  PageBridge(std::string invoke_key, std::string transport_script,
             std::vector<std::unique_ptr<CommandGroup>> groups, const AppDefinition& definition);
  ~PageBridge();
  PageBridge(const PageBridge&) = delete;
  PageBridge& operator=(const PageBridge&) = delete;

  // Runs every group's setup step (main thread, while the shell is built).
  Result<void> setup_groups(const SetupContext& context);

  // Registers the "ipc" scheme on the web context; once per context.
  void register_schemes(WebKitWebContext* context);

  // Gives a new web view the page scripts and the message channel, before its first load. The
  // view must already be inside its GtkWindow (whose window events the bridge then reports) and
  // have a user content manager of its own.
  void attach(WebKitWebView* view, std::string window_label, std::string webview_label);

  // Sends an event, a ShellEvent or any other, to the pages whose listeners `target` reaches
  // (main thread).
  void emit_event(std::string_view name, const Json& payload, const EventTarget& target);

  // The application is exiting: tell every group.
  void notify_exit();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace orvane::bridge
