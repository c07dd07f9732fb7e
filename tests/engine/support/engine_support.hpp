// Helpers for engine tests: the real WebKitGTK, the real shell, a real HTTP server on 127.0.0.1.
// Every engine test binary runs with a fresh temporary HOME / XDG_* set up by engine_main.cpp.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtk/gtk.h>
#include <nlohmann/json.hpp>
#include <webkit2/webkit2.h>

namespace orvane::shell {
class Shell;
}

namespace orvane::testing {

using Json = nlohmann::json;

// Runs the main loop until `done` is true or `timeout_s` passes; returns whether it became true.
bool wait_until(const std::function<bool()>& done, double timeout_s = 10.0);

// Runs the main loop for `seconds`.
void pump_for(double seconds);

// Runs `body` as the body of an async function in the page's main world (it may `await`) and
// returns its JSON-serialised result. On a script error, returns {"error": message}.
Json run_js(WebKitWebView* view, const std::string& body, double timeout_s = 10.0);

// Waits until the view has finished loading a document whose URI starts with `prefix`.
bool wait_for_load(WebKitWebView* view, const std::string& uri_prefix, double timeout_s = 10.0);

// Drives the real pointer and keyboard through XTest ("xdotool <arguments>"); fails the test
// when xdotool does. Tests that use it must run alone on the display (RUN_SERIAL).
void xdotool(const std::string& arguments);

// A real HTTP server on 127.0.0.1 (ephemeral port) running on the main loop, standing in for
// the chat server.
class LocalHttpServer {
 public:
  LocalHttpServer();
  ~LocalHttpServer();
  // Serves `body` at `path` with `content_type` and `status`.
  void route(const std::string& path, const std::string& content_type, const std::string& body,
             int status = 200, std::map<std::string, std::string> headers = {});
  std::string base_url() const;  // "http://127.0.0.1:PORT" (no trailing slash)
  std::vector<std::string> requested_paths() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The real application as start-up builds it (key, transport script, groups, definition, shell),
// with the MainWindow created as on launch, but without handing the process to the
// GtkApplication loop: tests drive the loop themselves.
class TestApp {
 public:
  TestApp();
  ~TestApp();
  shell::Shell& shell() const;
  GtkWindow* window() const;
  WebKitWebView* view() const;
  // Opens one more window + web view from a copy of the main window definition with `label`.
  WebKitWebView* open_extra_window(const std::string& label);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace orvane::testing
