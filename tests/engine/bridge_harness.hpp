// A page bridge in the real WebKitGTK for the bridge's engine tests: the application's real
// definition and permission table, its web views as the shell makes them, a few command groups
// under granted names that echo what they receive, and pages of the application's own origin
// served by a small stand-in for the asset handler (so each test can have the page it needs).
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/definition.hpp"
#include "app/invoke_key.hpp"
#include "assets/asset_source.hpp"
#include "bridge/page_bridge.hpp"
#include "bridge/page_scripts.hpp"
#include "engine/support/engine_support.hpp"
#include "shell/gobject_ptr.hpp"
#include "shell/wkg.webview.hpp"

namespace orvane::testing {

// A command group whose words run the given functions (on the pool, like every handler).
class ScriptedGroup final : public bridge::CommandGroup {
 public:
  using Handler = std::function<void(const bridge::Command&, bridge::Answer)>;
  ScriptedGroup(std::string name, std::map<std::string, Handler> handlers, std::string script = {})
      : name_(std::move(name)), handlers_(std::move(handlers)), script_(std::move(script)) {}

  std::string_view name() const override { return name_; }
  bool handle(const bridge::Command& command, bridge::Answer answer) override {
    const auto found = handlers_.find(command.word);
    if (found == handlers_.end()) return false;
    found->second(command, std::move(answer));
    return true;
  }
  std::string page_script() const override { return script_; }

 private:
  std::string name_;
  std::map<std::string, Handler> handlers_;
  std::string script_;
};

// "image" (granted to local pages of window "main"): "new" echoes its arguments with the caller's
// origin kind, "from_bytes" answers bytes reversed (or its JSON arguments), "rgba" streams
// `count` messages, three bytes and one large text down the channel `channel`, then ends it.
// Its word "size" is left unhandled. "path" carries only the path data page script.
inline std::vector<std::unique_ptr<bridge::CommandGroup>> echo_groups() {
  using bridge::Answer;
  using bridge::Command;
  using bridge::Json;
  std::vector<std::unique_ptr<bridge::CommandGroup>> groups;
  groups.push_back(std::make_unique<ScriptedGroup>(
      "image", std::map<std::string, ScriptedGroup::Handler>{
                   {"new",
                    [](const Command& command, Answer answer) {
                      answer.resolve(
                          Json{{"arguments", std::get<Json>(command.arguments)},
                               {"local", command.caller.origin.kind == permissions::OriginKind::local},
                               {"window", command.caller.window_label}});
                    }},
                   {"from_bytes",
                    [](const Command& command, Answer answer) {
                      if (const auto* bytes = std::get_if<bridge::Bytes>(&command.arguments)) {
                        answer.resolve_bytes(bridge::Bytes(bytes->rbegin(), bytes->rend()));
                      } else {
                        answer.resolve(Json{{"json", std::get<Json>(command.arguments)}});
                      }
                    }},
                   {"rgba",
                    [](const Command& command, Answer answer) {
                      const Json& arguments = std::get<Json>(command.arguments);
                      auto channel = command.open_channel(arguments.value("channel", Json()));
                      if (!channel) return answer.reject(channel.error().message);
                      for (int i = 0; i < arguments.value("count", 0); ++i)
                        channel.value().send(Json{{"n", i}});
                      channel.value().send_bytes({1, 2, 3});
                      channel.value().send(std::string(100 * 1024, 'x'));
                      channel.value().end();
                      answer.resolve(nullptr);
                    }},
               }));
  groups.push_back(std::make_unique<ScriptedGroup>("path", std::map<std::string, ScriptedGroup::Handler>{},
                                                   std::string(bridge::path_page_script())));
  return groups;
}

// One application-origin page server for the test process.
class LocalPages {
 public:
  static LocalPages& get() {
    static LocalPages pages;
    return pages;
  }
  void set(const std::string& path, std::string html) {
    std::lock_guard guard(lock_);
    pages_[path] = std::move(html);
  }
  void register_on(WebKitWebContext* context) {
    webkit_web_context_register_uri_scheme(
        context, "orvane",
        [](WebKitURISchemeRequest* request, gpointer) {
          const char* path = webkit_uri_scheme_request_get_path(request);
          std::string html = get().page(path && *path ? path : "/");
          auto* bytes = g_bytes_new(html.data(), html.size());
          auto* stream = g_memory_input_stream_new_from_bytes(bytes);
          webkit_uri_scheme_request_finish(request, stream, static_cast<gint64>(html.size()), "text/html");
          g_object_unref(stream);
          g_bytes_unref(bytes);
        },
        nullptr, nullptr);
  }

 private:
  std::string page(const std::string& path) {
    std::lock_guard guard(lock_);
    const auto found = pages_.find(path);
    return found != pages_.end()
               ? found->second
               : "<!doctype html><html><head><title>local</title></head><body></body></html>";
  }
  std::mutex lock_;
  std::map<std::string, std::string> pages_;
};

class BridgeHarness {
 public:
  explicit BridgeHarness(std::vector<std::unique_ptr<bridge::CommandGroup>> groups = echo_groups(),
                         const std::string& before_bridge = warning_recorder()) {
    auto key = make_invoke_key();
    if (!key) throw std::runtime_error(key.error().message);
    key_ = key.value();
    auto definition = build_app_definition(assets::embedded_assets());
    if (!definition) throw std::runtime_error(definition.error().message);
    definition_ = std::make_unique<AppDefinition>(std::move(definition).value());
    auto transport = bridge::render_transport_script(key_);
    if (!transport) throw std::runtime_error(transport.error().message);
    bridge_ = std::make_unique<bridge::PageBridge>(key_, transport.value(), std::move(groups), *definition_);
    context_ = shell::GObjectPtr<WebKitWebContext>::adopt(webkit_web_context_new_ephemeral());
    LocalPages::get().register_on(context_.get());
    bridge_->register_schemes(context_.get());
    main_view_ = open_window("main", before_bridge);
  }

  // Keeps the page's console warnings in `window.__warnings`; it runs before the bridge's
  // scripts, which keep the console functions they find.
  static std::string warning_recorder() {
    return "window.__warnings = []; { const warn = console.warn.bind(console);"
           " console.warn = (...parts) => { window.__warnings.push(parts.join(' ')); warn(...parts) } }";
  }

  ~BridgeHarness() {
    for (GtkWindow* window : windows_) gtk_widget_destroy(GTK_WIDGET(window));
    pump_for(0.05);
  }

  // A window with one web view, set up as the shell sets up its windows. `before_bridge` runs
  // first in each page, ahead of the bridge's scripts (to watch what they do).
  WebKitWebView* open_window(const std::string& label, const std::string& before_bridge = {}) {
    GtkWindow* window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    gtk_window_set_default_size(window, 400, 300);
    gtk_container_add(GTK_CONTAINER(window), gtk_box_new(GTK_ORIENTATION_VERTICAL, 0));
    windows_.push_back(window);
    WebKitWebView* view = add_view(window, label, label, before_bridge);
    gtk_widget_show_all(GTK_WIDGET(window));
    return view;
  }

  // One more web view in `window`, under the window's label and a web view label of its own.
  WebKitWebView* add_view(GtkWindow* window, const std::string& window_label,
                          const std::string& webview_label, const std::string& before_bridge = {}) {
    WindowDefinition definition = definition_->config.app.windows.front();
    definition.label = window_label;
    WebKitWebView* view = shell::create_web_view(context_.get(), definition);
    gtk_box_pack_start(GTK_BOX(gtk_bin_get_child(GTK_BIN(window))), GTK_WIDGET(view), TRUE, TRUE, 0);
    if (!before_bridge.empty()) {
      auto* script = webkit_user_script_new(before_bridge.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                            WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
      webkit_user_content_manager_add_script(webkit_web_view_get_user_content_manager(view), script);
      webkit_user_script_unref(script);
    }
    bridge_->attach(view, window_label, webview_label);
    gtk_widget_show_all(GTK_WIDGET(window));
    return view;
  }

  // Loads orvane://localhost<path> (served with `html` when given) and waits for it.
  void load_local(WebKitWebView* view, const std::string& path = "/", const std::string& html = {}) {
    if (!html.empty()) LocalPages::get().set(path, html);
    load(view, "orvane://localhost" + path);
  }

  void load(WebKitWebView* view, const std::string& url) {
    webkit_web_view_load_uri(view, url.c_str());
    ASSERT_TRUE(wait_for_load(view, url)) << url;
  }

  WebKitWebView* view() const { return main_view_; }
  GtkWindow* window() const { return windows_.front(); }
  const std::string& key() const { return key_; }
  bridge::PageBridge& bridge() { return *bridge_; }
  const AppDefinition& definition() const { return *definition_; }

 private:
  std::string key_;
  std::unique_ptr<AppDefinition> definition_;
  std::unique_ptr<bridge::PageBridge> bridge_;
  shell::GObjectPtr<WebKitWebContext> context_;
  std::vector<GtkWindow*> windows_;
  WebKitWebView* main_view_ = nullptr;
};

}  // namespace orvane::testing
