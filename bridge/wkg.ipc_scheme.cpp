#include "bridge/wkg.ipc_scheme.hpp"

#include <string>

#include "bridge/protocol.hpp"

namespace orvane::bridge {

HttpRequest read_scheme_request(WebKitURISchemeRequest* request) {
  HttpRequest http;
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  http.method = method ? method : "";
  http.uri = uri ? uri : "";
  if (SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request)) {
    soup_message_headers_foreach(
        headers,
        [](const char* name, const char* value, gpointer data) {
          static_cast<HttpRequest*>(data)->headers.emplace_back(name, value);
        },
        &http);
  }
  // The body is already in memory on our side of WebKit: reading it here does not block.
  auto body = shell::GObjectPtr<GInputStream>::adopt(webkit_uri_scheme_request_get_http_body(request));
  if (body) {
    std::uint8_t buffer[16384];
    for (;;) {
      const gssize read = g_input_stream_read(body.get(), buffer, sizeof buffer, nullptr, nullptr);
      if (read <= 0) break;
      http.body.insert(http.body.end(), buffer, buffer + read);
    }
  }
  return http;
}

PendingSchemeRequest::PendingSchemeRequest(WebKitURISchemeRequest* request)
    : request_(shell::GObjectPtr<WebKitURISchemeRequest>::ref(request)) {
  WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
  had_view_ = view != nullptr;
  g_weak_ref_init(&view_, view);
}

PendingSchemeRequest::~PendingSchemeRequest() {
  if (!finished_) finish(primary_dropped_answer());
  g_weak_ref_clear(&view_);
}

void PendingSchemeRequest::finish(const HttpAnswer& answer) {
  if (finished_) return;
  finished_ = true;
  // WebKitGTK gives no cancellation notice for scheme requests; one whose web view has gone has
  // nobody left to answer.
  if (had_view_) {
    auto view = shell::GObjectPtr<GObject>::adopt(static_cast<GObject*>(g_weak_ref_get(&view_)));
    if (!view) return;
  }
  auto* body = new Bytes(answer.body);
  const auto length = static_cast<gint64>(body->size());
  shell::GBytesPtr bytes(g_bytes_new_with_free_func(
      body->data(), body->size(), [](gpointer data) { delete static_cast<Bytes*>(data); }, body));
  auto stream = shell::GObjectPtr<GInputStream>::adopt(g_memory_input_stream_new_from_bytes(bytes.get()));
  auto response =
      shell::GObjectPtr<WebKitURISchemeResponse>::adopt(webkit_uri_scheme_response_new(stream.get(), length));
  webkit_uri_scheme_response_set_status(response.get(), answer.status, nullptr);
  webkit_uri_scheme_response_set_content_type(response.get(), answer.content_type.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  // Once header fields are given, WebKit takes the content type from them alone.
  soup_message_headers_append(headers, "Content-Type", answer.content_type.c_str());
  // Pages of any origin call the bridge, and the transport must read the status field.
  soup_message_headers_append(headers, "Access-Control-Allow-Origin", "*");
  soup_message_headers_append(headers, "Access-Control-Expose-Headers",
                              std::string(protocol::status_header).c_str());
  if (answer.status_field)
    soup_message_headers_append(headers, std::string(protocol::status_header).c_str(),
                                answer.status_field->c_str());
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes ownership
  webkit_uri_scheme_request_finish_with_response(request_.get(), response.get());
}

}  // namespace orvane::bridge
