// Reading bridge calls off both channels into one record, and writing answers back.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bridge/bridge_request.hpp"

namespace orvane::bridge {
namespace {

// Wraps a POST to uri with the given header fields and body text as the raw request bytes.
HttpRequest post(std::string uri, std::vector<std::pair<std::string, std::string>> headers,
                 std::string body = {}) {
  return HttpRequest{"POST", std::move(uri), std::move(headers), Bytes(body.begin(), body.end())};
}

// A complete call: the command is in the path, the ids are in two headers (the error id is the
// largest 32-bit value), and X-Extra checks that other headers pass through.
const std::vector<std::pair<std::string, std::string>> call_headers = {
    {"Origin", "orvane://localhost"}, {"Content-Type", "application/json"}, {"Orvane-Callback", "11"},
    {"Orvane-Error", "4294967295"},   {"Orvane-Invoke-Key", "K3y"},         {"X-Extra", "yes"}};

// A GET is refused with status 405, and a POST without Origin with "missing Origin header", before
// any id, key or body is read. The refusal answer sends that same text as text/plain.
TEST(BridgePrimaryRequest, RefusesWhatIsNoCallBeforeReadingIt) {
  // An <img src>, a frame or a no-cors fetch: a GET, or a POST without an Origin.
  auto get = read_primary_request(HttpRequest{"GET", "ipc://localhost/x", {{"Origin", "http://a"}}, {}});
  ASSERT_TRUE(std::holds_alternative<PrimaryRefusal>(get));
  EXPECT_EQ(std::get<PrimaryRefusal>(get).status, 405u);

  auto no_origin = read_primary_request(post("ipc://localhost/x", {{"Orvane-Invoke-Key", "K3y"}}));
  ASSERT_TRUE(std::holds_alternative<PrimaryRefusal>(no_origin));
  EXPECT_EQ(std::get<PrimaryRefusal>(no_origin).text, "missing Origin header");
  const HttpAnswer answer = primary_refusal_answer(std::get<PrimaryRefusal>(no_origin));
  EXPECT_EQ(std::string(answer.body.begin(), answer.body.end()), "missing Origin header");
  EXPECT_EQ(answer.content_type, "text/plain");
}

// The command is the percent-decoded path without its query. The Origin header is kept beside the
// request rather than in its headers. Header names become lower case, and the invoke-key header
// appears only as request.key, never among the headers a group sees.
TEST(BridgePrimaryRequest, ReadsCommandIdsKeyPayloadAndKeepsTheKeyFromGroups) {
  auto read = read_primary_request(post("ipc://localhost/plugin%3Anotification%7Cnotify?ignored",
                                        call_headers, R"({"options":{"title":"hi"}})"));
  ASSERT_TRUE(std::holds_alternative<PrimaryCall>(read));
  const auto& call = std::get<PrimaryCall>(read);
  EXPECT_EQ(call.origin, "orvane://localhost");
  const BridgeRequest& request = call.request;
  EXPECT_FALSE(request.fault);
  EXPECT_EQ(request.command, "plugin:notification|notify");
  EXPECT_EQ(request.key, "K3y");
  EXPECT_EQ(request.callback_id, 11u);
  EXPECT_EQ(request.error_id, 4294967295u);
  EXPECT_EQ(std::get<Json>(request.payload), (Json{{"options", {{"title", "hi"}}}}));
  EXPECT_EQ(request.headers.at("x-extra"), "yes");
  EXPECT_FALSE(request.headers.contains("orvane-invoke-key"));
}

// The content type is compared ignoring case and parameters, so the body stays raw bytes even when
// it starts like JSON. A JSON call with an empty body gets an empty object.
TEST(BridgePrimaryRequest, BodyIsBytesOnlyForOctetStreamAndEmptyJsonIsAnEmptyObject) {
  auto headers = call_headers;
  headers[1].second = "Application/Octet-Stream; x=y";
  auto bytes = read_primary_request(post("ipc://localhost/c", headers, std::string("\x00\xff{", 3)));
  EXPECT_EQ(std::get<Bytes>(std::get<PrimaryCall>(bytes).request.payload), (Bytes{0x00, 0xff, '{'}));

  auto empty = read_primary_request(post("ipc://localhost/c", call_headers));
  EXPECT_EQ(std::get<Json>(std::get<PrimaryCall>(empty).request.payload), Json::object());
}

// A bad escape, a missing id or an unreadable body still yields a PrimaryCall with a fault and the
// key. This lets the dispatcher check the key first and report the fault only after it.
TEST(BridgePrimaryRequest, BrokenRecordsCarryAFaultButKeepTheirKey) {
  struct Case {
    const char* name;
    std::string uri;
    std::string drop_header;
    std::string body;
  };
  const Case cases[] = {
      {"bad escape", "ipc://localhost/a%2", "", "{}"},
      {"no callback id", "ipc://localhost/a", "Orvane-Callback", "{}"},
      {"no error id", "ipc://localhost/a", "Orvane-Error", "{}"},
      {"not JSON", "ipc://localhost/a", "", "{nope"},
  };
  for (const auto& c : cases) {
    auto headers = call_headers;
    // An empty drop_header matches no field, so those cases keep every header.
    std::erase_if(headers, [&](const auto& field) { return field.first == c.drop_header; });
    auto read = read_primary_request(post(c.uri, headers, c.body));
    ASSERT_TRUE(std::holds_alternative<PrimaryCall>(read)) << c.name;
    const auto& request = std::get<PrimaryCall>(read).request;
    EXPECT_TRUE(request.fault) << c.name;
    EXPECT_EQ(request.key, "K3y") << c.name;
  }
}

// status_field is "ok" or "error", and the body is the JSON text or the raw bytes with a matching
// content type. A dropped call's answer has no status field at all.
TEST(BridgePrimaryAnswer, CarriesStatusFieldAndContentTypeForTheTransport) {
  const HttpAnswer ok = primary_answer(Reply{true, Json{{"a", 1}}});
  EXPECT_EQ(ok.status_field, "ok");
  EXPECT_EQ(ok.content_type, "application/json");
  EXPECT_EQ(std::string(ok.body.begin(), ok.body.end()), R"({"a":1})");

  const HttpAnswer failed = primary_answer(Reply{false, Json("Command x not found")});
  EXPECT_EQ(failed.status_field, "error");
  EXPECT_EQ(std::string(failed.body.begin(), failed.body.end()), R"("Command x not found")");

  const HttpAnswer bytes = primary_answer(Reply{true, Bytes{1, 2}});
  EXPECT_EQ(bytes.content_type, "application/octet-stream");
  EXPECT_EQ(bytes.body, (Bytes{1, 2}));

  EXPECT_FALSE(primary_dropped_answer().status_field);
}

// The payload array becomes bytes because options.headers declares octet-stream. The key comes
// from the top-level member, while the key header inside options is dropped like any invoke-key
// header. Other header names are lower-cased.
TEST(BridgeFallbackRecord, ReadsTheRecordTheTransportWrites) {
  const BridgeRequest request = read_fallback_record(
      R"({"cmd":"plugin:image|from_bytes","callback":1,"error":2,"payload":[0,128,255],)"
      R"("options":{"headers":{"Content-Type":"application/octet-stream","X-A":"b","Orvane-Invoke-Key":"no"},)"
      R"("customProtocolIpcBlocked":true},"__ORVANE_INVOKE_KEY__":"K3y"})");
  EXPECT_FALSE(request.fault);
  EXPECT_EQ(request.command, "plugin:image|from_bytes");
  EXPECT_EQ(request.key, "K3y");
  EXPECT_EQ(request.callback_id, 1u);
  EXPECT_EQ(request.error_id, 2u);
  EXPECT_EQ(std::get<Bytes>(request.payload), (Bytes{0, 128, 255}));
  EXPECT_EQ(request.headers.at("x-a"), "b");
  EXPECT_FALSE(request.headers.contains("orvane-invoke-key"));
}

// keyed tells whether the text parsed far enough to yield the key. Plain garbage and a non-object
// give an empty key. A missing cmd, a negative callback, an error id above 32 bits or a byte value
// of 256 each give a fault but keep "K3y".
TEST(BridgeFallbackRecord, RejectsWhatIsNotARecord) {
  struct Case {
    const char* text;
    bool keyed;
  };
  const Case cases[] = {
      {"not json", false},
      {R"(["cmd"])", false},
      {R"({"callback":1,"error":2,"__ORVANE_INVOKE_KEY__":"K3y"})", true},
      {R"({"cmd":"c","callback":-1,"error":2,"__ORVANE_INVOKE_KEY__":"K3y"})", true},
      {R"({"cmd":"c","callback":1,"error":4294967296,"__ORVANE_INVOKE_KEY__":"K3y"})", true},
      {R"({"cmd":"c","callback":1,"error":2,"payload":[256],"options":{"headers":{"content-type":"application/octet-stream"}},"__ORVANE_INVOKE_KEY__":"K3y"})",
       true},
  };
  for (const auto& c : cases) {
    const BridgeRequest request = read_fallback_record(c.text);
    EXPECT_TRUE(request.fault) << c.text;
    EXPECT_EQ(request.key, c.keyed ? "K3y" : "") << c.text;
  }
}

// Success answers name callback id 7 and failures error id 8. kind separates JSON from bytes, and
// bytes are written as an array of numbers. A dropped call's answer has a null id.
TEST(BridgeFallbackAnswer, NamesTheCallbackAndKeepsBytesApartFromJson) {
  EXPECT_EQ(Json::parse(fallback_answer(Reply{true, Json{1, 2}}, 7, 8)),
            (Json{{"id", 7}, {"kind", "json"}, {"body", {1, 2}}}));
  EXPECT_EQ(Json::parse(fallback_answer(Reply{true, Bytes{1, 2}}, 7, 8)),
            (Json{{"id", 7}, {"kind", "bytes"}, {"body", {1, 2}}}));
  EXPECT_EQ(Json::parse(fallback_answer(Reply{false, Json("no")}, 7, 8))["id"], 8);
  EXPECT_TRUE(Json::parse(fallback_dropped_answer())["id"].is_null());
}

// The envelope needs a string message, the url and topFrame. Without topFrame, or with a
// non-string message, there is no envelope.
TEST(BridgeRelayEnvelope, NeedsAllThreeMembers) {
  const auto envelope = read_relay_envelope(R"({"message":"m","url":"http://x/","topFrame":false})");
  ASSERT_TRUE(envelope);
  EXPECT_EQ(envelope->message, "m");
  EXPECT_EQ(envelope->url, "http://x/");
  EXPECT_FALSE(envelope->top_frame);
  EXPECT_FALSE(read_relay_envelope(R"({"message":"m","url":"http://x/"})"));
  EXPECT_FALSE(read_relay_envelope(R"({"message":{},"url":"http://x/","topFrame":true})"));
}

}  // namespace
}  // namespace orvane::bridge
