// Reading the "notify" arguments: accepted shapes, and the exact rejection texts pages receive.
#include <gtest/gtest.h>

#include <set>

#include "notifications/delivery_request.hpp"
#include "notifications/notification_request.hpp"

namespace orvane::notifications {
namespace {

using Json = nlohmann::json;

// Wraps the arguments in a "notify" command, so the tests go through the same reader that a page's
// call reaches.
Result<NotificationRequest> read_arguments(bridge::Payload arguments) {
  bridge::Command command;
  command.word = "notify";
  command.arguments = std::move(arguments);
  return read_notification_request(command);
}

// Puts the given options under the "options" key, the shape the reader requires.
Result<NotificationRequest> read(const Json& options) { return read_arguments(Json{{"options", options}}); }

// One refusal case: a label for the failure output, the raw arguments, and the exact message
// expected back.
struct Rejected {
  const char* name;
  bridge::Payload arguments;
  std::string message;
};

// Prefix shared by every message about the contents of options. The missing-key and bytes-payload
// cases use their own texts without it.
constexpr const char* invalid = "invalid args `options` for command `notify`: ";

// Builds options holding a valid title plus the one key under test, so any refusal comes from that
// key.
Json with(const char* key, Json value) { return Json{{"title", "t"}, {key, std::move(value)}}; }

// Messages name the path of the offending value, including list indexes and nested keys such as
// attachments[0].url. The id must fit a signed 32-bit integer: 2147483648 and -2147483649 are each
// one past a limit. Null is refused as the wrong type for the id and the flags. A schedule must
// hold exactly one of at, interval or every, and a key set to null still counts, so at plus a null
// every is refused.
TEST(NotificationRequest, RejectsMalformedArgumentsWithExactTexts) {
  const std::vector<Rejected> cases = {
      {"no options", Json::object(), "command notify missing required key options"},
      {"options under another key", Json{{"option", Json::object()}},
       "command notify missing required key options"},
      {"bytes payload", bridge::Bytes{1, 2, 3},
       "command notify expected a value for key options but the IPC call used a bytes payload"},
      {"options is text", Json{{"options", "hello"}},
       std::string(invalid) + "invalid type at `options`: expected an object, found text"},
      {"options is null", Json{{"options", nullptr}},
       std::string(invalid) + "invalid type at `options`: expected an object, found null"},
      {"numeric title", Json{{"options", {{"title", 5}}}},
       std::string(invalid) + "invalid type at `title`: expected text or null, found an integer"},
      {"body is a list", Json{{"options", with("body", Json::array())}},
       std::string(invalid) + "invalid type at `body`: expected text or null, found a list"},
      {"id one above the 32-bit range", Json{{"options", with("id", 2147483648LL)}},
       std::string(invalid) +
           "invalid value at `id`: 2147483648 is outside the range of a 32-bit signed integer"},
      {"id one below the 32-bit range", Json{{"options", with("id", -2147483649LL)}},
       std::string(invalid) +
           "invalid value at `id`: -2147483649 is outside the range of a 32-bit signed integer"},
      {"id null", Json{{"options", with("id", nullptr)}},
       std::string(invalid) + "invalid type at `id`: expected a 32-bit signed integer, found null"},
      {"id with a fraction", Json{{"options", with("id", 1.5)}},
       std::string(invalid) +
           "invalid type at `id`: expected a 32-bit signed integer, found a number with a fraction"},
      {"silent null", Json{{"options", with("silent", nullptr)}},
       std::string(invalid) + "invalid type at `silent`: expected a boolean, found null"},
      {"ongoing as text", Json{{"options", with("ongoing", "yes")}},
       std::string(invalid) + "invalid type at `ongoing`: expected a boolean, found text"},
      {"inbox line not text", Json{{"options", with("inboxLines", {"a", 2})}},
       std::string(invalid) + "invalid type at `inboxLines[1]`: expected text, found an integer"},
      {"extra not an object", Json{{"options", with("extra", "x")}},
       std::string(invalid) + "invalid type at `extra`: expected an object, found text"},
      {"attachment with a relative url",
       Json{{"options", with("attachments", {{{"id", "a"}, {"url", "pic.png"}}})}},
       std::string(invalid) + "invalid value at `attachments[0].url`: \"pic.png\" is not an absolute URL"},
      {"attachment without url", Json{{"options", with("attachments", {{{"id", "a"}}})}},
       std::string(invalid) + "missing field `attachments[0].url`"},
      {"http attachment without host",
       Json{{"options", with("attachments", {{{"id", "a"}, {"url", "https://"}}})}},
       std::string(invalid) + "invalid value at `attachments[0].url`: \"https://\" is not an absolute URL"},
      {"schedule with two shapes",
       Json{{"options",
             with("schedule", {{"at", {{"date", "2024-05-01T12:30:00.000Z"}}}, {"every", nullptr}})}},
       std::string(invalid) + "invalid value at `schedule`: expected an object with exactly one of the keys "
                              "`at`, `interval`, `every`"},
      {"schedule of no shape", Json{{"options", with("schedule", Json::object())}},
       std::string(invalid) + "invalid value at `schedule`: expected an object with exactly one of the keys "
                              "`at`, `interval`, `every`"},
      {"schedule of an unknown shape", Json{{"options", with("schedule", {{"cron", "* * *"}})}},
       std::string(invalid) + "invalid value at `schedule`: unknown schedule shape `cron`, expected `at`, "
                              "`interval` or `every`"},
      {"every with an unknown kind",
       Json{{"options", with("schedule", {{"every", {{"interval", "fortnight"}, {"count", 1}}}})}},
       std::string(invalid) +
           "invalid value at `schedule.every.interval`: unknown kind \"fortnight\", expected one of "
           "year, month, twoWeeks, week, day, hour, minute, second"},
      {"every without count", Json{{"options", with("schedule", {{"every", {{"interval", "day"}}}})}},
       std::string(invalid) + "missing field `schedule.every.count`"},
      {"at with an unreadable date", Json{{"options", with("schedule", {{"at", {{"date", "tomorrow"}}}})}},
       std::string(invalid) + "invalid value at `schedule.at.date`: \"tomorrow\" is not a date and time"},
      {"at with a month 13",
       Json{{"options", with("schedule", {{"at", {{"date", "2024-13-01T00:00:00Z"}}}})}},
       std::string(invalid) +
           "invalid value at `schedule.at.date`: \"2024-13-01T00:00:00Z\" is not a date and time"},
      {"at from an invalid Date", Json{{"options", with("schedule", {{"at", {{"date", nullptr}}}})}},
       std::string(invalid) + "invalid type at `schedule.at.date`: expected text, found null"},
      {"interval with a negative hour",
       Json{{"options", with("schedule", {{"interval", {{"interval", {{"hour", -1}}}}}})}},
       std::string(invalid) + "invalid value at `schedule.interval.interval.hour`: -1 is outside the range "
                              "of a non-negative 32-bit integer"},
  };
  // Every case must fail, and its message must match character for character, because pages
  // receive this text.
  for (const auto& rejected : cases) {
    auto result = read_arguments(rejected.arguments);
    ASSERT_FALSE(result.ok()) << rejected.name;
    EXPECT_EQ(result.error().message, rejected.message) << rejected.name;
  }
}

// Each given value is kept as written; in particular the explicit id -1 is not replaced by a
// random one.
TEST(NotificationRequest, ReadsTheKeysThatShowAndKeepsTheirValues) {
  auto result = read({{"title", "Hello"}, {"body", "Line"}, {"sound", "bell"}, {"id", -1}, {"silent", true}});
  ASSERT_TRUE(result.ok()) << result.error().message;
  EXPECT_EQ(result.value().title, "Hello");
  EXPECT_EQ(result.value().body, "Line");
  EXPECT_EQ(result.value().sound, "bell");
  EXPECT_EQ(result.value().id, -1);
  EXPECT_TRUE(result.value().silent);
}

// Accepted cases include ids at both 32-bit limits and null for each optional text. The every kind
// is matched regardless of case, and a count of zero is allowed. Dates may end in Z or carry a
// numeric offset. File URLs and https URLs with a host are accepted. Web-standard keys pass with
// any value type, such as tag 1 or requireInteraction "yes", so their contents are not checked.
TEST(NotificationRequest, AcceptsEveryListedShape) {
  const std::vector<std::pair<const char*, Json>> accepted = {
      {"largest id", {{"id", 2147483647}}},
      {"smallest id", {{"id", -2147483648LL}}},
      {"null texts",
       {{"title", nullptr},
        {"body", nullptr},
        {"sound", nullptr},
        {"channelId", nullptr},
        {"largeBody", nullptr},
        {"summary", nullptr},
        {"actionTypeId", nullptr},
        {"group", nullptr},
        {"icon", nullptr},
        {"largeIcon", nullptr},
        {"iconColor", nullptr},
        {"schedule", nullptr}}},
      {"every flag and list",
       {{"groupSummary", true},
        {"ongoing", false},
        {"autoCancel", true},
        {"silent", false},
        {"inboxLines", {"a", "b"}},
        {"extra", {{"k", {1, nullptr, "x"}}}},
        {"attachments",
         {{{"id", "a"}, {"url", "https://127.0.0.1/x.png"}}, {{"id", "b"}, {"url", "file:///tmp/x.png"}}}}}},
      {"at schedule",
       {{"schedule",
         {{"at", {{"date", "2024-05-01T12:30:00.000Z"}, {"repeating", true}, {"allowWhileIdle", false}}}}}}},
      {"at with an offset", {{"schedule", {{"at", {{"date", "2024-05-01T12:30:00+08:00"}}}}}}},
      {"interval schedule",
       {{"schedule",
         {{"interval",
           {{"interval", {{"hour", 9}, {"minute", 30}, {"weekday", nullptr}}}, {"allowWhileIdle", true}}}}}}},
      {"every, kind in any case", {{"schedule", {{"every", {{"interval", "TWOWEEKS"}, {"count", 2}}}}}}},
      {"every, builder spelling",
       {{"schedule", {{"every", {{"interval", "twoWeeks"}, {"count", 0}, {"allowWhileIdle", false}}}}}}},
      {"web-standard options",
       {{"tag", 1},
        {"data", {{"x", 1}}},
        {"badge", "b.png"},
        {"actions", {{{"action", "a"}}}},
        {"requireInteraction", "yes"},
        {"renotify", 3},
        {"dir", "rtl"},
        {"lang", 7},
        {"image", nullptr},
        {"vibrate", {200, 100}},
        {"timestamp", "soon"}}},
  };
  for (const auto& [name, options] : accepted) {
    auto result = read(options);
    // The error message is read only when ok() is false, since a successful result has none.
    EXPECT_TRUE(result.ok()) << name << ": " << (result.ok() ? "" : result.error().message);
  }
}

TEST(NotificationRequest, AnAbsentIdIsRandom) {
  // 32 requests without an id all getting the same one would mean the id is not drawn afresh.
  std::set<std::int32_t> ids;
  for (int i = 0; i < 32; ++i) ids.insert(read(Json::object()).value().id);
  // Only more than one distinct value is required, so a chance repeat among the 32 draws does not
  // fail the test.
  EXPECT_GT(ids.size(), 1u);
}

// The product name stands in for the title only when the title is missing or null. An empty title
// stays empty, and an empty product name leaves a missing title empty. The sound is passed on as
// written, the empty string included; turning an empty sound into suppress-sound happens later,
// when the Notify arguments are made.
TEST(DeliveryRequest, TitleFallsBackToTheProductNameOnlyWhenAbsent) {
  struct Case {
    const char* name;
    Json options;
    std::string product_name;
    DeliveryRequest expected;
  };
  // Expected fields are title, subtitle, body and sound, with the subtitle empty in every case
  // here.
  const std::vector<Case> cases = {
      {"title and body", {{"title", "Hi"}, {"body", "there"}}, "orvane", {"Hi", "", "there", std::nullopt}},
      {"no title", {{"body", "there"}}, "orvane", {"orvane", "", "there", std::nullopt}},
      {"null title", {{"title", nullptr}}, "orvane", {"orvane", "", "", std::nullopt}},
      {"empty title stays empty", {{"title", ""}}, "orvane", {"", "", "", std::nullopt}},
      {"no product name", Json::object(), "", {"", "", "", std::nullopt}},
      {"sound passed on unchanged",
       {{"title", "x"}, {"sound", "NSUserNotificationDefaultSoundName"}},
       "orvane",
       {"x", "", "", std::string("NSUserNotificationDefaultSoundName")}},
      {"empty sound passed on",
       {{"title", "x"}, {"sound", ""}, {"silent", false}},
       "orvane",
       {"x", "", "", std::string()}},
  };
  for (const auto& c : cases) {
    auto request = read(c.options);
    ASSERT_TRUE(request.ok()) << c.name;
    // The product name is applied only here, when the read request is turned into a delivery
    // request.
    EXPECT_EQ(make_delivery_request(request.value(), c.product_name), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace orvane::notifications
