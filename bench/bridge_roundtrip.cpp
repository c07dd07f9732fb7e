// Invoke round trips per second through the page bridge on a local page (transport, key and
// origin checks, the permission judge, a pool task, the answer back on the main thread),
// against the bare floor of the same engine: a fetch POST to a custom scheme that answers at
// once. Both run in the same page of the same web view, one after the other.
//
//   bench_bridge_roundtrip [round trips per measurement, default 1000]
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/definition.hpp"
#include "app/invoke_key.hpp"
#include "assets/asset_source.hpp"
#include "bridge/page_bridge.hpp"
#include "shell/gobject_ptr.hpp"
#include "shell/wkg.webview.hpp"

namespace {

using orvane::bridge::Answer;
using orvane::bridge::Command;
using orvane::bridge::CommandGroup;

// The cheapest granted command there is: "plugin:app|version" answering a short text.
class VersionGroup final : public CommandGroup {
 public:
  std::string_view name() const override { return "app"; }
  // Any other word returns false and so stays unhandled by this group; the JSON string "0.1.0"
  // matches the text the bare scheme answers, so both measured calls yield the same value in the
  // page.
  bool handle(const Command& command, Answer answer) override {
    if (command.word != "version") return false;
    answer.resolve("0.1.0");
    return true;
  }
};

// Builds a 200 response with explicit headers; "Access-Control-Allow-Origin: *" lets the page,
// loaded from the orvane scheme, read an answer from the bench scheme. Each object this function
// created is released once the request is finished.
void answer_now(WebKitURISchemeRequest* request, const char* content_type, const std::string& body) {
  auto* bytes = g_bytes_new(body.data(), body.size());
  auto* stream = g_memory_input_stream_new_from_bytes(bytes);
  auto* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(body.size()));
  webkit_uri_scheme_response_set_status(response, 200, nullptr);
  auto* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", content_type);
  soup_message_headers_append(headers, "Access-Control-Allow-Origin", "*");
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

// Runs `body` as an async function in the page and returns its result as text.
std::string run(WebKitWebView* view, const std::string& body) {
  // The callback writes into this stack object, which works only because the loop below keeps this
  // frame alive until done is set.
  struct Outcome {
    bool done = false;
    std::string text;
  } outcome;
  webkit_web_view_call_async_javascript_function(
      view, body.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        auto* outcome = static_cast<Outcome*>(data);
        GError* error = nullptr;
        JSCValue* value =
            webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
        if (value) {
          char* text = jsc_value_to_string(value);
          outcome->text = text;
          g_free(text);
          g_object_unref(value);
        } else {
          // A failed call becomes text starting with "error: ", which atof reads as 0, so
          // round_trips_per_second reports it and exits.
          outcome->text = std::string("error: ") + (error ? error->message : "unknown");
          if (error) g_error_free(error);
        }
        outcome->done = true;
      },
      &outcome);
  while (!outcome.done) g_main_context_iteration(nullptr, TRUE);
  return outcome.text;
}

double round_trips_per_second(WebKitWebView* view, const std::string& one_call, int count) {
  // Twenty untimed calls first; their result is discarded.
  run(view, "for (let i = 0; i < 20; ++i) await " + one_call + "; return 0");  // warm-up
  const std::string text =
      run(view, "const start = performance.now(); for (let i = 0; i < " + std::to_string(count) +
                    "; ++i) await " + one_call + "; return performance.now() - start");
  // The page returns elapsed milliseconds as text; zero or negative means the run failed or gave
  // no usable time.
  const double milliseconds = std::atof(text.c_str());
  if (milliseconds <= 0) {
    std::fprintf(stderr, "measurement failed: %s\n", text.c_str());
    std::exit(1);
  }
  // Example: 1000 calls in 250 ms give 1000 * 1000 / 250 = 4000 round trips per second.
  return count * 1000.0 / milliseconds;
}

}  // namespace

int main(int argc, char** argv) {
  if (!gtk_init_check(nullptr, nullptr)) {
    std::fprintf(stderr, "bench_bridge_roundtrip needs a display\n");
    return 1;
  }
  // A non-numeric argument makes atoi return 0, which max raises to 1.
  const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000;

  auto key = orvane::make_invoke_key();
  auto definition = orvane::build_app_definition(orvane::assets::embedded_assets());
  // Either failure ends the run with status 1 and no message.
  if (!key || !definition) return 1;
  auto transport = orvane::bridge::render_transport_script(key.value());
  if (!transport) return 1;
  std::vector<std::unique_ptr<CommandGroup>> groups;
  groups.push_back(std::make_unique<VersionGroup>());
  orvane::bridge::PageBridge bridge(key.value(), transport.value(), std::move(groups), definition.value());

  auto context = orvane::shell::GObjectPtr<WebKitWebContext>::adopt(webkit_web_context_new_ephemeral());
  // Every request on this scheme gets the same minimal HTML page, so the page load depends on none
  // of the application's assets; sizeof page - 1 leaves out the terminating NUL.
  webkit_web_context_register_uri_scheme(
      context.get(), "orvane",
      [](WebKitURISchemeRequest* request, gpointer) {
        static const char page[] = "<!doctype html><title>bench</title>";
        auto* stream = g_memory_input_stream_new_from_data(page, sizeof page - 1, nullptr);
        webkit_uri_scheme_request_finish(request, stream, sizeof page - 1, "text/html");
        g_object_unref(stream);
      },
      nullptr, nullptr);
  // Every request on this scheme is answered at once with the JSON text "0.1.0", giving the floor
  // that the invoke path is compared against.
  webkit_web_context_register_uri_scheme(
      context.get(), "bench",
      [](WebKitURISchemeRequest* request, gpointer) { answer_now(request, "application/json", "\"0.1.0\""); },
      nullptr, nullptr);
  webkit_security_manager_register_uri_scheme_as_secure(
      webkit_web_context_get_security_manager(context.get()), "bench");
  // The bridge's own schemes go on the same context, before any view of it is created.
  bridge.register_schemes(context.get());

  orvane::WindowDefinition window_definition = definition.value().config.app.windows.front();
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  WebKitWebView* view = orvane::shell::create_web_view(context.get(), window_definition);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  // Attached before load_uri below, so the bridge is in place for the page's first load.
  bridge.attach(view, "main", "main");
  gtk_widget_show_all(window);
  bool loaded = false;
  // The flag is set only on WEBKIT_LOAD_FINISHED; the loop after load_uri pumps the main context
  // until then.
  g_signal_connect(view, "load-changed",
                   G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer flag) {
                     if (event == WEBKIT_LOAD_FINISHED) *static_cast<bool*>(flag) = true;
                   }),
                   &loaded);
  webkit_web_view_load_uri(view, "orvane://localhost/");
  while (!loaded) g_main_context_iteration(nullptr, TRUE);

  // Alternating rounds, so that both see the same share of a busy machine; medians of each.
  const std::string bare_call =
      "fetch('bench://localhost/version', { method: 'POST', body: '{}' }).then((r) => r.json())";
  // Goes through the page bridge to VersionGroup with the same result as the bare fetch.
  const std::string invoke_call = "window.__ORVANE_INTERNALS__.invoke('plugin:app|version')";
  std::vector<double> bare, invoke;
  // Five rounds, each timing the bare call and then the invoke call with the same count.
  for (int round = 0; round < 5; ++round) {
    bare.push_back(round_trips_per_second(view, bare_call, count));
    invoke.push_back(round_trips_per_second(view, invoke_call, count));
  }
  // Takes the vector by value so sorting leaves the caller's order alone; with five rounds it
  // returns the third smallest.
  const auto median = [](std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
  };
  std::printf("bridge invoke round trips:        %10.0f /s (median of %zu rounds of %d)\n", median(invoke),
              invoke.size(), count);
  std::printf("bare custom-scheme fetch (floor): %10.0f /s\n", median(bare));
  // Below 1 means invoke is slower than the bare fetch; for example 3000 against 6000 per second
  // prints 0.50.
  std::printf("invoke / bare ratio:              %10.2f\n", median(invoke) / median(bare));
  gtk_widget_destroy(window);
  return 0;
}
