/*
 * Takes its own reference on a WebKit script message reply and its JavaScript context, then
 * answers the reply once: through send, or on destruction with fallback_dropped_answer().
 */
#include "bridge/wkg.script_messages.hpp"

#include "bridge/bridge_request.hpp"

namespace orvane::bridge {

PendingReply::PendingReply(WebKitScriptMessageReply* reply, JSCContext* context)
    : reply_(webkit_script_message_reply_ref(reply)), context_(shell::GObjectPtr<JSCContext>::ref(context)) {}

PendingReply::~PendingReply() {
  if (!sent_) send(fallback_dropped_answer());
  webkit_script_message_reply_unref(reply_);
}

void PendingReply::send(const std::string& text) {
  if (sent_) return;
  // Set before replying, so any later send, including the destructor's, returns early.
  sent_ = true;
  auto value = shell::GObjectPtr<JSCValue>::adopt(jsc_value_new_string(context_.get(), text.c_str()));
  webkit_script_message_reply_return_value(reply_, value.get());
}

}  // namespace orvane::bridge
