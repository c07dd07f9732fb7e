// The application's own scheme served to real WebKitGTK web views.
#include <atomic>
#include <condition_variable>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "assets/asset_source.hpp"
#include "assets/wkg.app_scheme.hpp"
#include "engine/support/engine_support.hpp"
#include "shell/gobject_ptr.hpp"

namespace orvane::testing {
namespace {

// The launcher page is read from the source tree in binary mode, so the byte count matches what is
// served. A missing file gives an empty string.
std::string launcher_page() {
  std::ifstream in(std::string(ORVANE_SOURCE_DIR) + "/launcher/index.html", std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// GLib returns the digest as lowercase hex, which is the same form the page builds with padStart.
std::string sha256(const std::string& bytes) {
  shell::GCharPtr digest(g_compute_checksum_for_data(
      G_CHECKSUM_SHA256, reinterpret_cast<const guchar*>(bytes.data()), bytes.size()));
  return digest.get();
}

std::string resource_data(WebKitWebResource* resource) {
  // Outcome lives on this stack frame, so the function must not return before the callback has
  // filled it. Null data leaves the string empty.
  struct Outcome {
    bool done = false;
    std::string data;
  } outcome;
  webkit_web_resource_get_data(
      resource, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer user_data) {
        auto* outcome = static_cast<Outcome*>(user_data);
        gsize length = 0;
        guchar* data =
            webkit_web_resource_get_data_finish(WEBKIT_WEB_RESOURCE(source), result, &length, nullptr);
        if (data) outcome->data.assign(reinterpret_cast<const char*>(data), length);
        g_free(data);
        outcome->done = true;
      },
      &outcome);
  if (!wait_until([&] { return outcome.done; })) std::_Exit(1);  // the callback still holds `outcome`
  return outcome.data;
}

// A toplevel window holding a web view on a web context of its own, with the scheme registered.
// The page's own scripts stay off, so the launcher does not move on to the chat server while the
// test looks at it; scripts the test runs still work.
struct PlainView {
  // The scheme is registered on the context, and the view's origin is added, before any load is
  // started.
  PlainView(assets::AppSchemeHandler& handler, WebKitWebContext* context, std::string origin) {
    window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    view = WEBKIT_WEB_VIEW(webkit_web_view_new_with_context(context));
    webkit_settings_set_enable_javascript_markup(webkit_web_view_get_settings(view), FALSE);
    handler.register_on(context);
    handler.add_view(view, std::move(origin));
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    gtk_widget_show_all(window);
  }
  GtkWidget* window = nullptr;
  WebKitWebView* view = nullptr;
};

TEST(AppScheme, MainWindowStartsOnTheLauncherFromTheAppOrigin) {
  // The launcher moves on to the chat server 300 ms after it loads, so the answer is read the
  // moment its load finishes.
  struct FirstLoad {
    bool seen = false;
    std::string uri, mime;
    guint status = 0;
    guint64 length = 0;
  } first;
  TestApp app;
  shell::connect_signal<void(WebKitLoadEvent)>(
      app.view(), "load-changed", [&first, view = app.view()](WebKitLoadEvent event) {
        // Only the first finished load is recorded. first.seen ignores the loads that follow once
        // the launcher moves on.
        if (event != WEBKIT_LOAD_FINISHED || first.seen) return;
        WebKitURIResponse* response =
            webkit_web_resource_get_response(webkit_web_view_get_main_resource(view));
        first = {true, webkit_uri_response_get_uri(response), webkit_uri_response_get_mime_type(response),
                 webkit_uri_response_get_status_code(response),
                 webkit_uri_response_get_content_length(response)};
      });
  ASSERT_TRUE(wait_until([&] { return first.seen; }));
  EXPECT_EQ(first.uri, "orvane://localhost");
  EXPECT_EQ(first.status, 200u);
  EXPECT_EQ(first.mime, "text/html");
  // The reported content length must equal the size of the launcher file.
  EXPECT_EQ(first.length, launcher_page().size());
}

TEST(AppScheme, EveryPathOfTheOriginAnswersWithTheLauncherPageByteForByte) {
  const auto assets = assets::embedded_assets();
  assets::AppSchemeHandler handler(*assets);
  auto context = shell::GObjectPtr<WebKitWebContext>::adopt(webkit_web_context_new());
  PlainView plain(handler, context.get(), "orvane://localhost");
  webkit_web_view_load_uri(plain.view, "orvane://localhost");
  ASSERT_TRUE(wait_for_load(plain.view, "orvane://localhost"));

  // Seven URLs are fetched: bare, trailing slash, file name, extensionless, nested path, query
  // plus fragment, and another host. The script returns status, headers, body size and a hex
  // SHA-256 for each.
  const Json answers = run_js(plain.view, R"(
    const urls = ['orvane://localhost', 'orvane://localhost/', 'orvane://localhost/index.html',
                  'orvane://localhost/index', 'orvane://localhost/room/5/',
                  'orvane://localhost/index.html?x=1#top', 'orvane://some-other-host/room'];
    const answers = [];
    for (const url of urls) {
      const response = await fetch(url);
      const body = await response.arrayBuffer();
      const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', body));
      answers.push({url, status: response.status, headers: Array.from(response.headers),
                    size: body.byteLength,
                    sha256: Array.from(digest, b => b.toString(16).padStart(2, '0')).join('')});
    }
    return answers;)");
  ASSERT_TRUE(answers.is_array()) << answers.dump();
  ASSERT_EQ(answers.size(), 7u);
  const std::string page = launcher_page();
  // The page lists header fields sorted by name. Another host is another origin: CORS then
  // shows the page only the safelisted fields, and the allow-origin field is what lets it read
  // the answer at all.
  const Json all_fields = Json::array({Json::array({"access-control-allow-origin", "orvane://localhost"}),
                                       Json::array({"content-length", std::to_string(page.size())}),
                                       Json::array({"content-type", "text/html"})});
  // Content-Length and Content-Type are CORS-safelisted response headers, so they are the only
  // ones the page sees across origins.
  const Json safelisted_fields = Json::array({all_fields[1], all_fields[2]});
  for (const Json& answer : answers) {
    const std::string url = answer["url"];
    // Only the last URL, on some-other-host, fails this prefix test.
    const bool same_origin = url.starts_with("orvane://localhost");
    EXPECT_EQ(answer["status"], 200) << url;
    EXPECT_EQ(answer["headers"], same_origin ? all_fields : safelisted_fields) << url;
    EXPECT_EQ(answer["size"], page.size()) << url;
    EXPECT_EQ(answer["sha256"], sha256(page)) << url;
  }
}

// An asset table without the launcher: nothing can answer.
class EmptyAssets final : public assets::AssetSource {
 public:
  // Every lookup misses, so the handler always takes its missing-asset path.
  std::optional<std::vector<std::uint8_t>> lookup(std::string_view) const override { return std::nullopt; }
  std::vector<assets::StoredAsset> list() const override { return {}; }
};

TEST(AppScheme, MissingLauncherAnswers500WithThePathAndTheViewsOrigin) {
  EmptyAssets assets;
  assets::AppSchemeHandler handler(assets);
  auto context = shell::GObjectPtr<WebKitWebContext>::adopt(webkit_web_context_new());
  PlainView plain(handler, context.get(), "https://chat.example");
  webkit_web_view_load_uri(plain.view, "orvane://localhost/room/%E6%88%BF/?x=1#top");
  ASSERT_TRUE(wait_for_load(plain.view, "orvane://localhost/room"));

  WebKitWebResource* resource = webkit_web_view_get_main_resource(plain.view);
  WebKitURIResponse* response = webkit_web_resource_get_response(resource);
  EXPECT_EQ(webkit_uri_response_get_status_code(response), 500u);
  EXPECT_STREQ(webkit_uri_response_get_mime_type(response), "text/plain");
  // The expected message drops the leading slash, the trailing slash, the query and the fragment,
  // and shows the percent-encoded segment decoded.
  EXPECT_EQ(resource_data(resource), "asset not found: room/房");

  // The page fetches the same URL again to read the headers. The 500 answer carries no
  // content-length.
  const Json answer = run_js(plain.view, R"(
    const response = await fetch(location.href);
    return {status: response.status, headers: Array.from(response.headers), text: await response.text()};)");
  EXPECT_EQ(answer["status"], 500);
  EXPECT_EQ(answer["headers"], Json::parse(R"([["access-control-allow-origin", "https://chat.example"],
                                               ["content-type", "text/plain"]])"));
  EXPECT_EQ(answer["text"], "asset not found: room/房");
}

// Holds every lookup until the test opens the gate, so a request can be caught in flight.
class GatedAssets final : public assets::AssetSource {
 public:
  // Opening the gate on destruction releases a lookup still blocked before the members go away.
  ~GatedAssets() override { open(); }
  // lookup marks itself as waiting, then blocks until open is called, then answers from the
  // embedded assets. The mutex guards the flags that the test polls through waiting.
  std::optional<std::vector<std::uint8_t>> lookup(std::string_view key) const override {
    std::unique_lock lock(mutex_);
    waiting_ = true;
    opened_.wait(lock, [this] { return open_; });
    return inner_->lookup(key);
  }
  std::vector<assets::StoredAsset> list() const override { return inner_->list(); }
  bool waiting() const {
    std::lock_guard lock(mutex_);
    return waiting_;
  }
  void open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    opened_.notify_all();
  }

 private:
  std::unique_ptr<assets::AssetSource> inner_ = assets::embedded_assets();
  mutable std::mutex mutex_;
  mutable std::condition_variable opened_;
  mutable bool waiting_ = false;
  bool open_ = false;
};

TEST(AppScheme, ARequestOutlivingItsViewEndsQuietlyAndServingGoesOn) {
  // A request object kept without a reference of our own would be released twice: fatal here.
  g_log_set_always_fatal(static_cast<GLogLevelFlags>(G_LOG_LEVEL_CRITICAL | G_LOG_FATAL_MASK));
  GatedAssets assets;
  assets::AppSchemeHandler handler(assets);
  auto context = shell::GObjectPtr<WebKitWebContext>::adopt(webkit_web_context_new());

  // The view is destroyed while its request is held in lookup. The gate is opened only after that,
  // so the answer arrives for a view that no longer exists.
  PlainView doomed(handler, context.get(), "orvane://localhost");
  webkit_web_view_load_uri(doomed.view, "orvane://localhost/slow");
  ASSERT_TRUE(wait_until([&] { return assets.waiting(); }));
  gtk_widget_destroy(doomed.window);
  pump_for(0.2);
  assets.open();
  pump_for(0.5);

  // A fresh view on the same handler and context must still get a normal 200.
  PlainView next(handler, context.get(), "orvane://localhost");
  webkit_web_view_load_uri(next.view, "orvane://localhost");
  ASSERT_TRUE(wait_for_load(next.view, "orvane://localhost"));
  WebKitURIResponse* response =
      webkit_web_resource_get_response(webkit_web_view_get_main_resource(next.view));
  EXPECT_EQ(webkit_uri_response_get_status_code(response), 200u);
}

}  // namespace
}  // namespace orvane::testing
