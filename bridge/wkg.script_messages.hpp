// The WebKit end of the fallback channel: a script message from the relay in the bridge's own
// script world, and the reply that carries its answer back to the frame that sent it.
#pragma once

#include <string>

#include <webkit2/webkit2.h>

#include "shell/gobject_ptr.hpp"

namespace orvane::bridge {

// Main thread only. Replies exactly once: with `send`, or, when nobody answered, with the
// dropped-call reply as it goes, so the relay's promise settles and nothing stays held.
class PendingReply {
 public:
  PendingReply(WebKitScriptMessageReply* reply, JSCContext* context);
  ~PendingReply();
  PendingReply(const PendingReply&) = delete;
  PendingReply& operator=(const PendingReply&) = delete;

  void send(const std::string& text);

 private:
  WebKitScriptMessageReply* reply_;
  shell::GObjectPtr<JSCContext> context_;
  bool sent_ = false;
};

}  // namespace orvane::bridge
