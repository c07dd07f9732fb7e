#include "assets/wkg.app_scheme.hpp"

#include <exception>
#include <memory>
#include <utility>
#include <vector>

#include "app/tasks.hpp"
#include "assets/asset_response.hpp"
#include "shell/gobject_ptr.hpp"

namespace orvane::assets {
namespace {

using shell::GBytesPtr;
using shell::GObjectPtr;

constexpr const char* origin_data_key = "orvane-app-scheme-origin";
constexpr const char* registered_data_key = "orvane-app-scheme-registered";

std::string origin_of(WebKitWebView* view) {
  const auto* origin =
      view ? static_cast<const char*>(g_object_get_data(G_OBJECT(view), origin_data_key)) : nullptr;
  return origin ? std::string(origin) : std::string(base_url);
}

// One request between its arrival and its answer. Created and destroyed on the main thread.
class PendingRequest {
 public:
  explicit PendingRequest(WebKitURISchemeRequest* request)
      : request_(GObjectPtr<WebKitURISchemeRequest>::ref(request)) {
    WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
    had_view_ = view != nullptr;
    g_weak_ref_init(&view_, view);
  }
  ~PendingRequest() { g_weak_ref_clear(&view_); }
  PendingRequest(const PendingRequest&) = delete;
  PendingRequest& operator=(const PendingRequest&) = delete;

  // WebKitGTK offers no cancellation notice for scheme requests; a request whose web view has
  // gone in the meantime has nobody left to answer.
  bool cancelled() {
    if (!had_view_) return false;
    auto view = GObjectPtr<GObject>::adopt(static_cast<GObject*>(g_weak_ref_get(&view_)));
    return !view || webkit_uri_scheme_request_get_web_view(request_.get()) == nullptr;
  }

  void deliver(AssetResponse answer) {
    if (cancelled()) return;
    auto* body = new std::vector<std::uint8_t>(std::move(answer.body));
    const auto length = static_cast<gint64>(body->size());
    GBytesPtr bytes(g_bytes_new_with_free_func(
        body->data(), body->size(),
        [](gpointer data) { delete static_cast<std::vector<std::uint8_t>*>(data); }, body));
    auto stream = GObjectPtr<GInputStream>::adopt(g_memory_input_stream_new_from_bytes(bytes.get()));
    auto response =
        GObjectPtr<WebKitURISchemeResponse>::adopt(webkit_uri_scheme_response_new(stream.get(), length));
    webkit_uri_scheme_response_set_status(response.get(), static_cast<guint>(answer.status), nullptr);
    webkit_uri_scheme_response_set_content_type(response.get(), answer.content_type.c_str());
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    for (const auto& field : answer.header_fields) {
      soup_message_headers_append(headers, field.name.c_str(), field.value.c_str());
    }
    webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes ownership
    webkit_uri_scheme_request_finish_with_response(request_.get(), response.get());
  }

  void fail(const char* message) {
    if (cancelled()) return;
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_FAILED, message);
    webkit_uri_scheme_request_finish_error(request_.get(), error);
    g_error_free(error);
  }

 private:
  GObjectPtr<WebKitURISchemeRequest> request_;
  GWeakRef view_;
  bool had_view_ = false;
};

// Runs on the pool. Plain data in, plain data out: no WebKit object is touched here.
std::shared_ptr<AssetResponse> answer_for(const AssetSource& source, const std::string& uri,
                                          const std::string& origin) noexcept {
  try {
    return std::make_shared<AssetResponse>(respond_to_asset_request(source, uri, origin));
  } catch (...) {
    return nullptr;
  }
}

void handle_request(WebKitURISchemeRequest* request, gpointer user_data) {
  const auto& source = *static_cast<const AssetSource*>(user_data);
  try {
    auto pending = std::make_unique<PendingRequest>(request);
    const char* uri_text = webkit_uri_scheme_request_get_uri(request);
    std::string uri = uri_text ? uri_text : "";
    std::string origin = origin_of(webkit_uri_scheme_request_get_web_view(request));

    // The pending request travels to the pool and back by raw pointer, so that its last
    // reference to WebKit objects is dropped on the main thread, where they live.
    PendingRequest* raw = pending.get();
    spawn([&source, raw, uri = std::move(uri), origin = std::move(origin)] {
      auto answer = answer_for(source, uri, origin);
      post_to_main([raw, answer] {
        std::unique_ptr<PendingRequest> owned(raw);
        if (answer) {
          owned->deliver(std::move(*answer));
        } else {
          owned->fail("the asset answer could not be built");
        }
      });
    });
    pending.release();
  } catch (const std::exception& failure) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_FAILED, failure.what());
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
  } catch (...) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_FAILED, "asset request failed");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
  }
}

}  // namespace

AppSchemeHandler::AppSchemeHandler(const AssetSource& source) : source_(source) {}

void AppSchemeHandler::register_on(WebKitWebContext* context) {
  if (g_object_get_data(G_OBJECT(context), registered_data_key)) return;
  g_object_set_data(G_OBJECT(context), registered_data_key, GINT_TO_POINTER(1));
  // Deliberately not registered as a local scheme: that would stop http(s) pages from ever
  // navigating back to the launcher or reading its answers.
  webkit_web_context_register_uri_scheme(context, std::string(app_scheme).c_str(), handle_request,
                                         const_cast<AssetSource*>(&source_), nullptr);
}

void AppSchemeHandler::add_view(WebKitWebView* view, std::string origin_text) {
  g_object_set_data_full(G_OBJECT(view), origin_data_key, g_strdup(origin_text.c_str()), g_free);
}

}  // namespace orvane::assets
