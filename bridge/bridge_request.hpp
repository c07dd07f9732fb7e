// A bridge call as it arrives on either channel, parsed once into one record, and the answers
// written back in each channel's form.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "bridge/command_group.hpp"

namespace orvane::bridge {

struct BridgeRequest {
  std::string command;
  std::string key;
  std::optional<std::uint32_t> callback_id, error_id;
  Payload payload = Json::object();
  std::map<std::string, std::string> headers;  // extra header fields, names lower-cased; never the key
  // Set when the record cannot be used; the call is refused with this text once its key has
  // been checked.
  std::optional<std::string> fault;
};

// ---- primary channel: POST requests on the "ipc" scheme ------------------------------------

struct HttpRequest {
  std::string method;
  std::string uri;
  std::vector<std::pair<std::string, std::string>> headers;
  Bytes body;
};

// A request refused before it is taken for a call at all (not a POST, or no "Origin").
struct PrimaryRefusal {
  unsigned status = 400;
  std::string text;
};

struct PrimaryCall {
  BridgeRequest request;
  std::string origin;  // the "Origin" header field as received
};

std::variant<PrimaryRefusal, PrimaryCall> read_primary_request(const HttpRequest& http);

struct HttpAnswer {
  unsigned status = 200;
  std::string content_type;
  Bytes body;
  std::optional<std::string> status_field;  // "ok" or "error"; none for a call that was dropped
};

HttpAnswer primary_answer(const Reply& reply);
HttpAnswer primary_refusal_answer(const PrimaryRefusal& refusal);
// What a dropped call gets: a bare response that runs no callback, so the page's promise stays
// pending while WebKit's request is still finished and freed.
HttpAnswer primary_dropped_answer();

// ---- fallback channel: script messages through the bridge's own script world ---------------

// What the relay script adds to the page's message: the sender's URL and whether it is the
// top frame. Nothing for a text not in that form.
struct RelayEnvelope {
  std::string message;
  std::string url;
  bool top_frame = false;
};
std::optional<RelayEnvelope> read_relay_envelope(std::string_view text);

// The call record the page's transport sent as JSON text. A text that is not a record at all
// comes back with an empty key, so it is dropped like any call without the key.
BridgeRequest read_fallback_record(std::string_view text);

// The reply text the relay script hands to the transport: which callback to run, with what.
std::string fallback_answer(const Reply& reply, std::uint32_t callback_id, std::uint32_t error_id);
std::string fallback_dropped_answer();

// JSON text for pages and scripts; invalid UTF-8 in strings becomes U+FFFD instead of failing.
std::string to_json_text(const Json& value);

}  // namespace orvane::bridge
