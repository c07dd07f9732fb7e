#include "engine/support/engine_support.hpp"

#include <gtest/gtest.h>
#include <libsoup/soup.h>

#include <chrono>
#include <cstdlib>

#include "app/definition.hpp"
#include "assets/asset_source.hpp"
#include "notifications/notification_service.hpp"
#include "shell/gobject_ptr.hpp"
#include "shell/shell.hpp"

namespace orvane::testing {

bool wait_until(const std::function<bool()>& done, double timeout_s) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout_s);
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(1000);
  }
  return true;
}

void pump_for(double seconds) {
  wait_until([] { return false; }, seconds);
}

Json run_js(WebKitWebView* view, const std::string& body, double timeout_s) {
  struct Outcome {
    bool finished = false;
    Json value;
  } outcome;
  const std::string wrapped = "return JSON.stringify(await (async () => {\n" + body +
                              "\n})() ?? null);";
  webkit_web_view_call_async_javascript_function(
      view, wrapped.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        auto* outcome = static_cast<Outcome*>(data);
        GError* error = nullptr;
        JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
        if (!value) {
          outcome->value = Json{{"error", error ? error->message : "unknown error"}};
          if (error) g_error_free(error);
        } else {
          shell::GCharPtr text(jsc_value_to_string(value));
          outcome->value = Json::parse(text ? text.get() : "null", nullptr, false);
          g_object_unref(value);
        }
        outcome->finished = true;
      },
      &outcome);
  if (!wait_until([&] { return outcome.finished; }, timeout_s)) {
    ADD_FAILURE() << "script did not finish within " << timeout_s << " s: " << body;
    // The callback still holds `outcome`; keep the loop away from it by never returning to it.
    // Tests run one per process, so ending the process here is the safe way out.
    std::fflush(nullptr);
    std::_Exit(1);
  }
  return outcome.value;
}

void xdotool(const std::string& arguments) {
  const std::string command = "xdotool " + arguments;
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

bool wait_for_load(WebKitWebView* view, const std::string& uri_prefix, double timeout_s) {
  return wait_until(
      [&] {
        const char* uri = webkit_web_view_get_uri(view);
        return !webkit_web_view_is_loading(view) && uri && std::string(uri).rfind(uri_prefix, 0) == 0;
      },
      timeout_s);
}

struct LocalHttpServer::Impl {
  struct Route {
    std::string content_type, body;
    int status;
    std::map<std::string, std::string> headers;
  };
  shell::GObjectPtr<SoupServer> server;
  std::map<std::string, Route> routes;
  std::vector<std::string> requested;
  std::string base;
};

LocalHttpServer::LocalHttpServer() : impl_(std::make_unique<Impl>()) {
  impl_->server = shell::GObjectPtr<SoupServer>::adopt(soup_server_new("server-header", "vandrel-test", nullptr));
  soup_server_add_handler(
      impl_->server.get(), nullptr,
      [](SoupServer*, SoupServerMessage* message, const char* path, GHashTable*, gpointer data) {
        auto* impl = static_cast<Impl*>(data);
        impl->requested.emplace_back(path);
        const auto found = impl->routes.find(path);
        if (found == impl->routes.end()) {
          soup_server_message_set_status(message, 404, nullptr);
          soup_server_message_set_response(message, "text/plain", SOUP_MEMORY_COPY, "not found", 9);
          return;
        }
        const auto& route = found->second;
        soup_server_message_set_status(message, static_cast<guint>(route.status), nullptr);
        auto* headers = soup_server_message_get_response_headers(message);
        for (const auto& [name, value] : route.headers) soup_message_headers_replace(headers, name.c_str(), value.c_str());
        soup_server_message_set_response(message, route.content_type.c_str(), SOUP_MEMORY_COPY, route.body.data(),
                                         route.body.size());
      },
      impl_.get(), nullptr);
  GError* error = nullptr;
  if (!soup_server_listen_local(impl_->server.get(), 0, SOUP_SERVER_LISTEN_IPV4_ONLY, &error)) {
    ADD_FAILURE() << "cannot listen on 127.0.0.1: " << (error ? error->message : "");
    if (error) g_error_free(error);
    return;
  }
  GSList* uris = soup_server_get_uris(impl_->server.get());
  if (uris) {
    GUri* uri = static_cast<GUri*>(uris->data);
    impl_->base = "http://127.0.0.1:" + std::to_string(g_uri_get_port(uri));
  }
  g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
}

LocalHttpServer::~LocalHttpServer() {
  if (impl_->server) soup_server_disconnect(impl_->server.get());
}

void LocalHttpServer::route(const std::string& path, const std::string& content_type, const std::string& body,
                            int status, std::map<std::string, std::string> headers) {
  impl_->routes[path] = Impl::Route{content_type, body, status, std::move(headers)};
}

std::string LocalHttpServer::base_url() const { return impl_->base; }

std::vector<std::string> LocalHttpServer::requested_paths() const { return impl_->requested; }

struct TestApp::Impl {
  std::unique_ptr<shell::Shell> shell;
};

TestApp::TestApp() : impl_(std::make_unique<Impl>()) {
  auto builder = shell::ShellBuilder::create();
  if (!builder) throw std::runtime_error(builder.error().message);
  builder.value().register_group(notifications::make_notification_service());
  auto definition = build_app_definition(assets::embedded_assets());
  if (!definition) throw std::runtime_error(definition.error().message);
  auto shell = shell::Shell::build(std::move(builder).value(), std::move(definition).value(),
                                   shell::ShellOptions{.single_instance = false});
  if (!shell) throw std::runtime_error(shell.error().message);
  impl_->shell = std::move(shell).value();
  GError* error = nullptr;
  if (!g_application_register(G_APPLICATION(impl_->shell->application()), nullptr, &error)) {
    const std::string message = error ? error->message : "cannot register the application";
    if (error) g_error_free(error);
    throw std::runtime_error(message);
  }
  if (auto created = impl_->shell->create_startup_windows(); !created)
    throw std::runtime_error(created.error().message);
}

TestApp::~TestApp() = default;

shell::Shell& TestApp::shell() const { return *impl_->shell; }

GtkWindow* TestApp::window() const { return impl_->shell->find_window("main")->window; }

WebKitWebView* TestApp::view() const { return impl_->shell->find_window("main")->view; }

WebKitWebView* TestApp::open_extra_window(const std::string& label) {
  WindowDefinition definition = impl_->shell->definition().config.app.windows.front();
  definition.label = label;
  auto created = impl_->shell->create_window(definition);
  if (!created) throw std::runtime_error(created.error().message);
  return created.value()->view;
}

}  // namespace orvane::testing
