/*
 * Turns incoming bridge traffic into BridgeRequest records and replies back into answers, for two
 * channels: a POST on the ipc scheme, whose headers carry key and callback ids, and a JSON call
 * record relayed as a message, answered with JSON text naming the callback id. Every parse runs
 * without exceptions; a bad field records a fault on the request and stops reading there, while
 * method and Origin problems on the primary channel become a refusal instead. Header names are
 * lowered before any lookup, and the key header is always taken out of the headers passed on.
 */
#include "bridge/bridge_request.hpp"

#include <cctype>
#include <limits>

#include "bridge/protocol.hpp"

namespace orvane::bridge {

namespace {

std::string lowered(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::optional<std::uint32_t> parse_u32(std::string_view text) {
  // Ten digits at most, so the uint64 sum cannot overflow; "4294967296" passes the length check
  // but exceeds the uint32 limit and is refused, as are signs, spaces and "".
  if (text.empty() || text.size() > 10) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  if (value > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  return static_cast<std::uint32_t>(value);
}

std::optional<std::uint32_t> json_u32(const Json& value) {
  // Integer JSON numbers only, so 1.0 is refused; a negative value is caught before the unsigned
  // read.
  if (!value.is_number_unsigned() && !value.is_number_integer()) return std::nullopt;
  if (value.is_number_integer() && value.get<std::int64_t>() < 0) return std::nullopt;
  const auto number = value.get<std::uint64_t>();
  if (number > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  return static_cast<std::uint32_t>(number);
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A '%' lacking two hex digits after it fails the whole decode, so "a%2" gives nothing; decoded
// bytes are kept as they are, so "%00" yields a NUL character.
std::optional<std::string> percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out.push_back(text[i]);
      continue;
    }
    const int high = i + 1 < text.size() ? hex_digit(text[i + 1]) : -1;
    const int low = i + 2 < text.size() ? hex_digit(text[i + 2]) : -1;
    if (high < 0 || low < 0) return std::nullopt;
    out.push_back(static_cast<char>(high * 16 + low));
    i += 2;
  }
  return out;
}

// "ipc://localhost/plugin%3Aa%7Cb?x" → "plugin:a|b"; the host plays no part.
std::optional<std::string> command_from_uri(std::string_view uri) {
  const std::size_t scheme_end = uri.find("://");
  if (scheme_end == std::string_view::npos) return std::nullopt;
  std::string_view rest = uri.substr(scheme_end + 3);
  const std::size_t path_start = rest.find('/');
  // A URI with no path after the host yields an empty command rather than failure.
  if (path_start == std::string_view::npos) return std::string();
  std::string_view path = rest.substr(path_start + 1);
  // Query and fragment are cut before decoding, so an encoded "%3F" stays in the command as '?'.
  path = path.substr(0, path.find_first_of("?#"));
  return percent_decode(path);
}

std::string media_type(std::string_view content_type) {
  // "Application/Octet-Stream; charset=x" becomes "application/octet-stream"; a comma also ends
  // the type.
  std::string_view type = content_type.substr(0, content_type.find_first_of(",;"));
  while (!type.empty() && std::isspace(static_cast<unsigned char>(type.front()))) type.remove_prefix(1);
  while (!type.empty() && std::isspace(static_cast<unsigned char>(type.back()))) type.remove_suffix(1);
  return lowered(type);
}

constexpr std::string_view octet_stream = "application/octet-stream";

}  // namespace

std::string to_json_text(const Json& value) {
  // Compact output without ASCII escaping; invalid UTF-8 in a string is replaced instead of
  // throwing.
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::variant<PrimaryRefusal, PrimaryCall> read_primary_request(const HttpRequest& http) {
  // Image and frame loads, and no-cors fetches, reach the scheme too, as GET or without an
  // Origin: none of them is a call, and none is allowed to get as far as a command.
  if (http.method != "POST") return PrimaryRefusal{405, "only POST requests are answered on the ipc scheme"};
  std::map<std::string, std::string> fields;
  // When two field names lower to the same text, map emplace keeps the first.
  for (const auto& [name, value] : http.headers) fields.emplace(lowered(name), value);
  const auto origin = fields.find("origin");
  if (origin == fields.end() || origin->second.empty()) return PrimaryRefusal{400, "missing Origin header"};

  PrimaryCall call;
  call.origin = origin->second;
  BridgeRequest& request = call.request;
  // The key goes to request.key only; the loop below leaves it out of the forwarded headers.
  if (const auto key = fields.find(std::string(protocol::key_header)); key != fields.end())
    request.key = key->second;
  for (auto& [name, value] : fields)
    if (name != protocol::key_header) request.headers.emplace(name, value);

  const auto command = command_from_uri(http.uri);
  // From here on, problems are faults on an accepted call, which still carries its Origin and key,
  // not refusals.
  if (!command) {
    request.fault = "the request URL does not name a command";
    return call;
  }
  request.command = *command;

  const auto callback = fields.find(std::string(protocol::callback_header));
  const auto error = fields.find(std::string(protocol::error_header));
  if (callback != fields.end()) request.callback_id = parse_u32(callback->second);
  if (error != fields.end()) request.error_id = parse_u32(error->second);
  // Both ids are needed: a callback of "12" with no error field is a fault.
  if (!request.callback_id || !request.error_id) {
    request.fault = "the request lacks valid callback id header fields";
    return call;
  }

  const auto content_type = fields.find("content-type");
  // An octet-stream body is kept as raw bytes; an empty body of any other type becomes {}, and
  // anything else must parse as JSON.
  if (content_type != fields.end() && media_type(content_type->second) == octet_stream) {
    request.payload = http.body;
  } else if (http.body.empty()) {
    request.payload = Json::object();
  } else {
    Json parsed = Json::parse(http.body.begin(), http.body.end(), nullptr, false);
    if (parsed.is_discarded()) {
      request.fault = "the request body is not valid JSON";
      return call;
    }
    request.payload = std::move(parsed);
  }
  return call;
}

HttpAnswer primary_answer(const Reply& reply) {
  HttpAnswer answer;
  // A rejection answers 400 and a success 200, each with its protocol status field.
  answer.status = reply.success ? 200 : 400;
  answer.status_field = std::string(reply.success ? protocol::status_ok : protocol::status_error);
  if (const auto* bytes = std::get_if<Bytes>(&reply.body)) {
    answer.content_type = octet_stream;
    answer.body = *bytes;
  } else {
    answer.content_type = "application/json";
    const std::string text = to_json_text(std::get<Json>(reply.body));
    answer.body.assign(text.begin(), text.end());
  }
  return answer;
}

HttpAnswer primary_refusal_answer(const PrimaryRefusal& refusal) {
  HttpAnswer answer;
  answer.status = refusal.status;
  answer.content_type = "text/plain";
  answer.body.assign(refusal.text.begin(), refusal.text.end());
  answer.status_field = std::string(protocol::status_error);
  return answer;
}

// A dropped call gets 403 with an empty body and no status field.
HttpAnswer primary_dropped_answer() {
  HttpAnswer answer;
  answer.status = 403;
  answer.content_type = "text/plain";
  return answer;
}

std::optional<RelayEnvelope> read_relay_envelope(std::string_view text) {
  const Json envelope = Json::parse(text, nullptr, false);
  if (!envelope.is_object()) return std::nullopt;
  const auto message = envelope.find("message");
  const auto url = envelope.find("url");
  const auto top = envelope.find("topFrame");
  // All three members must be present with the right types, or the envelope is refused.
  if (message == envelope.end() || !message->is_string() || url == envelope.end() || !url->is_string() ||
      top == envelope.end() || !top->is_boolean())
    return std::nullopt;
  return RelayEnvelope{message->get<std::string>(), url->get<std::string>(), top->get<bool>()};
}

BridgeRequest read_fallback_record(std::string_view text) {
  BridgeRequest request;
  const Json record = Json::parse(text, nullptr, false);
  if (!record.is_object()) {
    request.fault = "the message is not a call record";
    return request;
  }
  if (const auto key = record.find(protocol::key_member); key != record.end() && key->is_string())
    request.key = key->get<std::string>();

  const auto command = record.find("cmd");
  if (command == record.end() || !command->is_string()) {
    request.fault = "the call record has no command";
    return request;
  }
  request.command = command->get<std::string>();
  if (const auto callback = record.find("callback"); callback != record.end())
    request.callback_id = json_u32(*callback);
  if (const auto error = record.find("error"); error != record.end()) request.error_id = json_u32(*error);
  if (!request.callback_id || !request.error_id) {
    request.fault = "the call record lacks valid callback ids";
    return request;
  }

  if (const auto options = record.find("options"); options != record.end() && options->is_object()) {
    if (const auto headers = options->find("headers"); headers != options->end() && headers->is_object()) {
      for (const auto& [name, value] : headers->items()) {
        const std::string lower = lowered(name);
        // Non-string header values are dropped, and the key header never reaches the forwarded
        // headers.
        if (value.is_string() && lower != protocol::key_header)
          request.headers.emplace(lower, value.get<std::string>());
      }
    }
  }

  const auto payload = record.find("payload");
  const auto content_type = request.headers.find("content-type");
  // With an octet-stream content type, the payload must be a list of integers from 0 to 255: [1,
  // 2, 300] records a fault at 300.
  if (content_type != request.headers.end() && media_type(content_type->second) == octet_stream) {
    // Raw bytes cannot travel in JSON text; the transport sent them as a list of byte values.
    Bytes bytes;
    const bool is_list = payload != record.end() && payload->is_array();
    if (is_list) {
      bytes.reserve(payload->size());
      for (const auto& element : *payload) {
        const auto value = json_u32(element);
        if (!value || *value > 255) {
          request.fault = "the call record's byte payload holds a value that is not a byte";
          return request;
        }
        bytes.push_back(static_cast<std::uint8_t>(*value));
      }
    }
    if (!is_list) {
      request.fault = "the call record's byte payload is not a list of bytes";
      return request;
    }
    request.payload = std::move(bytes);
  } else {
    // A missing payload becomes {}; any present payload is taken as it is, of whatever JSON type.
    request.payload = payload == record.end() ? Json::object() : *payload;
  }
  return request;
}

std::string fallback_answer(const Reply& reply, std::uint32_t callback_id, std::uint32_t error_id) {
  Json answer = Json::object();
  // Success answers under callback_id and failure under error_id; "kind" tells the page whether
  // "body" holds bytes or JSON.
  answer["id"] = reply.success ? callback_id : error_id;
  if (const auto* bytes = std::get_if<Bytes>(&reply.body)) {
    answer["kind"] = "bytes";
    answer["body"] = *bytes;
  } else {
    answer["kind"] = "json";
    answer["body"] = std::get<Json>(reply.body);
  }
  return to_json_text(answer);
}

// A null id matches no waiting callback.
std::string fallback_dropped_answer() { return R"({"id":null})"; }

}  // namespace orvane::bridge
