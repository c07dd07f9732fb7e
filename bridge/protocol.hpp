// Names the page scripts (scripts/*.js) and the native side must agree on.
#pragma once

#include <string_view>

namespace orvane::bridge::protocol {

// The primary channel: POST requests on this scheme, "ipc://localhost/<percent-encoded command>".
inline constexpr std::string_view ipc_scheme = "ipc";

// Request header fields the transport sets (compared without regard to case).
inline constexpr std::string_view callback_header = "orvane-callback";
inline constexpr std::string_view error_header = "orvane-error";
inline constexpr std::string_view key_header = "orvane-invoke-key";
inline constexpr std::string_view channel_id_header = "orvane-channel-id";

// Response header field naming the callback that applies: "ok" or "error".
inline constexpr std::string_view status_header = "Orvane-Status";
inline constexpr std::string_view status_ok = "ok";
inline constexpr std::string_view status_error = "error";

// The fallback channel: the script-message handler, the script world it lives in, and the
// member of the call record that carries the key.
inline constexpr std::string_view message_handler = "ipc";
inline constexpr std::string_view script_world = "orvane-bridge";
inline constexpr std::string_view key_member = "__ORVANE_INVOKE_KEY__";

// The reserved command by which a page collects a channel message handed over by reference.
inline constexpr std::string_view channel_group = "__ORVANE_CHANNEL__";
inline constexpr std::string_view channel_fetch_word = "fetch";
inline constexpr std::string_view channel_fetch_command = "plugin:__ORVANE_CHANNEL__|fetch";

// The operating-system name the transport is rendered with.
inline constexpr std::string_view os_name = "linux";

}  // namespace orvane::bridge::protocol
