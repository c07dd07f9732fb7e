/*
 * Turns the "options" argument of a bridge command into a NotificationRequest, checking every
 * field it reads. Each check that fails throws a Fault naming the field's path and what was wrong,
 * and read_notification_request turns that into the command's invalid-argument result, so the
 * readers below return values only when the input is good. ObjectReader does the per-field typing,
 * while read_schedule, is_date_time and is_absolute_url check the nested schedule, dates and
 * attachment URLs. Keys that are never asked for are ignored.
 */
#include "notifications/notification_request.hpp"

#include <array>
#include <cctype>
#include <cstring>
#include <exception>
#include <limits>
#include <utility>

#include "app/invoke_key.hpp"
#include "bridge/arguments.hpp"

namespace orvane::notifications {

namespace {

using Json = nlohmann::json;

// A fault found while reading; caught in read_notification_request and turned into the
// rejection text, so it never leaves this file.
struct Fault {
  std::string description;
};

// Names the JSON type for messages such as "expected text, found an integer".
std::string kind_of(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return "a boolean";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
      return "an integer";
    case Json::value_t::number_float:
      return "a number with a fraction";
    case Json::value_t::string:
      return "text";
    case Json::value_t::array:
      return "a list";
    case Json::value_t::object:
      return "an object";
    default:
      return "binary data";
  }
}

// E.g. "invalid type at `title`: expected text or null, found a boolean".
[[noreturn]] void wrong_type(const std::string& path, std::string_view expected, const Json& found) {
  throw Fault{"invalid type at `" + path + "`: expected " + std::string(expected) + ", found " +
              kind_of(found)};
}

[[noreturn]] void wrong_value(const std::string& path, const std::string& what) {
  throw Fault{"invalid value at `" + path + "`: " + what};
}

// The top level has an empty path, so "title" stays "title", while ("schedule", "at") gives
// "schedule.at".
std::string member_path(const std::string& parent, std::string_view key) {
  return parent.empty() ? std::string(key) : parent + "." + std::string(key);
}

// Reads members of one JSON object; keys it is never asked about are ignored.
class ObjectReader {
 public:
  ObjectReader(const Json& object, std::string path) : object_(object), path_(std::move(path)) {}

  const Json* find(std::string_view key) const {
    auto it = object_.find(key);
    return it == object_.end() ? nullptr : &*it;
  }
  std::string path_of(std::string_view key) const { return member_path(path_, key); }

  // A missing key and null both give nothing; any other non-text is a type fault.
  std::optional<std::string> optional_text(std::string_view key) const {
    const Json* value = find(key);
    if (!value || value->is_null()) return std::nullopt;
    if (!value->is_string()) wrong_type(path_of(key), "text or null", *value);
    return value->get<std::string>();
  }

  // Missing gives "missing field"; null is a type fault that reports "found null".
  std::string required_text(std::string_view key) const {
    const Json* value = find(key);
    if (!value) throw Fault{"missing field `" + path_of(key) + "`"};
    if (!value->is_string()) wrong_type(path_of(key), "text", *value);
    return value->get<std::string>();
  }

  // Null is refused: a flag is either given as a boolean or left out.
  bool flag(std::string_view key) const {
    const Json* value = find(key);
    if (!value) return false;
    if (!value->is_boolean()) wrong_type(path_of(key), "a boolean", *value);
    return value->get<bool>();
  }

  template <typename Integer>
  std::optional<Integer> optional_integer(std::string_view key, bool null_allowed) const {
    const Json* value = find(key);
    if (!value || (null_allowed && value->is_null())) return std::nullopt;
    return integer<Integer>(*value, path_of(key));
  }

  template <typename Integer>
  static Integer integer(const Json& value, const std::string& path) {
    constexpr auto low = std::numeric_limits<Integer>::min();
    constexpr auto high = std::numeric_limits<Integer>::max();
    const std::string expected =
        std::is_signed_v<Integer> ? "a 32-bit signed integer" : "a non-negative 32-bit integer";
    if (value.is_number_unsigned()) {
      const auto number = value.get<std::uint64_t>();
      if (number > static_cast<std::uint64_t>(high))
        wrong_value(path, std::to_string(number) + " is outside the range of " + expected);
      return static_cast<Integer>(number);
    }
    if (value.is_number_integer()) {
      const auto number = value.get<std::int64_t>();
      if (number < static_cast<std::int64_t>(low) || number > static_cast<std::int64_t>(high))
        wrong_value(path, std::to_string(number) + " is outside the range of " + expected);
      return static_cast<Integer>(number);
    }
    wrong_type(path, expected, value);
  }

 private:
  const Json& object_;
  std::string path_;
};

const Json& expect_object(const Json& value, const std::string& path) {
  if (!value.is_object()) wrong_type(path, "an object", value);
  return value;
}

// Empty text is not all digits.
bool all_digits(std::string_view text) {
  for (char c : text)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return !text.empty();
}

// The caller must have checked that these characters are digits.
int number_at(std::string_view text, std::size_t from, std::size_t length) {
  int value = 0;
  for (std::size_t i = from; i < from + length; ++i) value = value * 10 + (text[i] - '0');
  return value;
}

// The date-time form a page's Date serialises to: 2024-05-01T12:30:00.000Z, or with an offset.
bool is_date_time(std::string_view text) {
  // The minimum length is 20, e.g. "2024-05-01T12:30:00Z", so rest below is never empty.
  if (text.size() < 20 || text[4] != '-' || text[7] != '-' || (text[10] != 'T' && text[10] != 't') ||
      text[13] != ':' || text[16] != ':')
    return false;
  for (std::size_t at : {0, 5, 8, 11, 14, 17})
    if (!all_digits(text.substr(at, at == 0 ? 4 : 2))) return false;
  const int month = number_at(text, 5, 2), day = number_at(text, 8, 2);
  const int hour = number_at(text, 11, 2), minute = number_at(text, 14, 2), second = number_at(text, 17, 2);
  // Each field is checked against its own range only; a second of 60 is allowed.
  if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60) return false;
  std::string_view rest = text.substr(19);
  // A fraction needs at least one digit: ".000Z" strips to "Z", while ".Z" is refused.
  if (rest.front() == '.') {
    std::size_t digits = 1;
    while (digits < rest.size() && std::isdigit(static_cast<unsigned char>(rest[digits]))) ++digits;
    if (digits == 1) return false;
    rest.remove_prefix(digits);
  }
  if (rest == "Z" || rest == "z") return true;
  // An offset must be exactly "+hh:mm" or "-hh:mm", e.g. "+02:00".
  return rest.size() == 6 && (rest[0] == '+' || rest[0] == '-') && all_digits(rest.substr(1, 2)) &&
         rest[3] == ':' && all_digits(rest.substr(4, 2)) && number_at(rest, 1, 2) <= 23 &&
         number_at(rest, 4, 2) <= 59;
}

// An absolute URL: a scheme, a colon and, for the schemes that need one, a host.
bool is_absolute_url(std::string_view text) {
  // The scheme must start with a letter and hold only letters, digits, "+", "-" and ".", compared
  // in lower case.
  const auto colon = text.find(':');
  if (colon == std::string_view::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(text[0])))
    return false;
  std::string scheme;
  for (char c : text.substr(0, colon)) {
    const auto u = static_cast<unsigned char>(c);
    if (!std::isalnum(u) && c != '+' && c != '-' && c != '.') return false;
    scheme += static_cast<char>(std::tolower(u));
  }
  // Control characters anywhere refuse the whole text.
  for (char c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
  if (scheme == "http" || scheme == "https" || scheme == "ws" || scheme == "wss" || scheme == "ftp") {
    std::string_view rest = text.substr(colon + 1);
    while (!rest.empty() && (rest.front() == '/' || rest.front() == '\\')) rest.remove_prefix(1);
    const auto host_end = rest.find_first_of("/\\?#");
    std::string_view authority = rest.substr(0, host_end);
    if (const auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
    if (authority.empty() || authority.front() == ':') return false;
  }
  return true;
}

std::optional<ScheduleEveryKind> every_kind(std::string_view text) {
  static constexpr std::array<std::pair<std::string_view, ScheduleEveryKind>, 8> kinds{{
      {"year", ScheduleEveryKind::year},
      {"month", ScheduleEveryKind::month},
      {"twoweeks", ScheduleEveryKind::two_weeks},
      {"week", ScheduleEveryKind::week},
      {"day", ScheduleEveryKind::day},
      {"hour", ScheduleEveryKind::hour},
      {"minute", ScheduleEveryKind::minute},
      {"second", ScheduleEveryKind::second},
  }};
  // Matched case-insensitively, so "twoWeeks" is found as "twoweeks".
  std::string lower;
  for (char c : text) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const auto& [name, kind] : kinds)
    if (lower == name) return kind;
  return std::nullopt;
}

Schedule read_schedule(const Json& value, const std::string& path) {
  expect_object(value, path);
  // Exactly one key decides the shape, e.g. {"at": {...}}; an empty object or two keys are
  // refused.
  if (value.size() != 1)
    wrong_value(path, "expected an object with exactly one of the keys `at`, `interval`, `every`");
  const auto only = value.begin();
  const std::string shape = only.key();
  const Json& body = only.value();
  const std::string body_path = member_path(path, shape);
  if (shape == "at") {
    ObjectReader at(expect_object(body, body_path), body_path);
    ScheduleAt result;
    result.date = at.required_text("date");
    if (!is_date_time(result.date))
      wrong_value(at.path_of("date"), "\"" + result.date + "\" is not a date and time");
    result.repeating = at.flag("repeating");
    result.allow_while_idle = at.flag("allowWhileIdle");
    return result;
  }
  if (shape == "interval") {
    // The interval fields sit one level deeper, under schedule.interval.interval; every field
    // there may be missing or null.
    ObjectReader outer(expect_object(body, body_path), body_path);
    ScheduleInterval result;
    const Json* fields = outer.find("interval");
    if (!fields) throw Fault{"missing field `" + outer.path_of("interval") + "`"};
    ObjectReader interval(expect_object(*fields, outer.path_of("interval")), outer.path_of("interval"));
    result.year = interval.optional_integer<std::uint32_t>("year", true);
    result.month = interval.optional_integer<std::uint32_t>("month", true);
    result.day = interval.optional_integer<std::uint32_t>("day", true);
    result.weekday = interval.optional_integer<std::uint32_t>("weekday", true);
    result.hour = interval.optional_integer<std::uint32_t>("hour", true);
    result.minute = interval.optional_integer<std::uint32_t>("minute", true);
    result.second = interval.optional_integer<std::uint32_t>("second", true);
    result.allow_while_idle = outer.flag("allowWhileIdle");
    return result;
  }
  if (shape == "every") {
    ObjectReader every(expect_object(body, body_path), body_path);
    ScheduleEvery result;
    const std::string kind_text = every.required_text("interval");
    const auto kind = every_kind(kind_text);
    if (!kind)
      wrong_value(every.path_of("interval"),
                  "unknown kind \"" + kind_text +
                      "\", expected one of year, month, twoWeeks, week, day, hour, minute, second");
    result.interval = *kind;
    const Json* count = every.find("count");
    if (!count) throw Fault{"missing field `" + every.path_of("count") + "`"};
    // Count is required and must fit uint32; null is a type fault.
    result.count = ObjectReader::integer<std::uint32_t>(*count, every.path_of("count"));
    result.allow_while_idle = every.flag("allowWhileIdle");
    return result;
  }
  wrong_value(path, "unknown schedule shape `" + shape + "`, expected `at`, `interval` or `every`");
}

std::int32_t random_id() {
  std::array<std::uint8_t, 4> bytes{};
  // The identifier has no effect on this desktop, so a failing entropy source is not worth a
  // refused request.
  (void)fill_random(bytes);
  std::uint32_t value = 0;
  std::memcpy(&value, bytes.data(), bytes.size());
  // Any 32-bit value, negative ones included.
  return static_cast<std::int32_t>(value);
}

NotificationRequest read_request(const Json& options) {
  // Paths are not prefixed with "options", so a fault reads e.g. "invalid type at `title`".
  const std::string path;  // the keys of `options` are named on their own
  if (!options.is_object()) wrong_type("options", "an object", options);
  ObjectReader read(options, path);
  NotificationRequest request;

  // A given id must fit int32; null is refused rather than replaced by a random one.
  if (const Json* id = read.find("id"))
    request.id = ObjectReader::integer<std::int32_t>(*id, "id");
  else
    request.id = random_id();
  request.channel_id = read.optional_text("channelId");
  request.title = read.optional_text("title");
  request.body = read.optional_text("body");
  if (const Json* schedule = read.find("schedule"); schedule && !schedule->is_null())
    request.schedule = read_schedule(*schedule, "schedule");
  request.large_body = read.optional_text("largeBody");
  request.summary = read.optional_text("summary");
  request.action_type_id = read.optional_text("actionTypeId");
  request.group = read.optional_text("group");
  request.group_summary = read.flag("groupSummary");
  request.sound = read.optional_text("sound");
  // Each bad element is named by index, e.g. "inboxLines[2]".
  if (const Json* lines = read.find("inboxLines")) {
    if (!lines->is_array()) wrong_type("inboxLines", "a list of texts", *lines);
    for (std::size_t i = 0; i < lines->size(); ++i) {
      const Json& line = (*lines)[i];
      if (!line.is_string()) wrong_type("inboxLines[" + std::to_string(i) + "]", "text", line);
      request.inbox_lines.push_back(line.get<std::string>());
    }
  }
  request.icon = read.optional_text("icon");
  request.large_icon = read.optional_text("largeIcon");
  request.icon_color = read.optional_text("iconColor");
  if (const Json* attachments = read.find("attachments")) {
    if (!attachments->is_array()) wrong_type("attachments", "a list of objects", *attachments);
    for (std::size_t i = 0; i < attachments->size(); ++i) {
      const std::string item_path = "attachments[" + std::to_string(i) + "]";
      ObjectReader item(expect_object((*attachments)[i], item_path), item_path);
      // Both id and url are required in each attachment, and the url must be absolute.
      Attachment attachment{item.required_text("id"), item.required_text("url")};
      if (!is_absolute_url(attachment.url))
        wrong_value(item.path_of("url"), "\"" + attachment.url + "\" is not an absolute URL");
      request.attachments.push_back(std::move(attachment));
    }
  }
  // When present it must be an object; null is refused.
  if (const Json* extra = read.find("extra")) request.extra = expect_object(*extra, "extra");
  request.ongoing = read.flag("ongoing");
  request.auto_cancel = read.flag("autoCancel");
  request.silent = read.flag("silent");
  return request;
}

}  // namespace

// A missing options argument is returned with the error from required_argument; every fault met
// while reading becomes an invalid argument for "options".
Result<NotificationRequest> read_notification_request(const bridge::Command& command) {
  constexpr std::string_view key = "options";
  auto options = bridge::required_argument(command, key);
  if (!options) return options.error();
  try {
    return read_request(*options.value());
  } catch (const Fault& fault) {
    return bridge::invalid_argument(command, key, fault.description);
  } catch (const std::exception& failure) {
    // The checks above leave the JSON library nothing to object to; should it still, the
    // request is refused rather than the failure let loose on the worker.
    return bridge::invalid_argument(command, key, failure.what());
  }
}

}  // namespace orvane::notifications
