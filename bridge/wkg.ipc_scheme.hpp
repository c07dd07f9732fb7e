// The WebKit end of the primary channel: reading an "ipc" scheme request and finishing it.
#pragma once

#include <webkit2/webkit2.h>

#include "bridge/bridge_request.hpp"
#include "shell/gobject_ptr.hpp"

namespace orvane::bridge {

// Method, URI, header fields and body of the request.
HttpRequest read_scheme_request(WebKitURISchemeRequest* request);

// One request between its arrival and its answer. Main thread only. Finished exactly once: by
// `finish`, or, when nobody answered, with the bare response of a dropped call as it goes, so
// WebKit's request never stays open.
class PendingSchemeRequest {
 public:
  explicit PendingSchemeRequest(WebKitURISchemeRequest* request);
  ~PendingSchemeRequest();
  PendingSchemeRequest(const PendingSchemeRequest&) = delete;
  PendingSchemeRequest& operator=(const PendingSchemeRequest&) = delete;

  void finish(const HttpAnswer& answer);

 private:
  shell::GObjectPtr<WebKitURISchemeRequest> request_;
  GWeakRef view_;
  bool had_view_ = false;
  bool finished_ = false;
};

}  // namespace orvane::bridge
