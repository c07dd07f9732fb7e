// The record a page hands to "notify", read strictly from the bridge's arguments.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/result.hpp"
#include "bridge/command_group.hpp"

namespace orvane::notifications {

struct ScheduleAt {
  std::string date;
  bool repeating = false;
  bool allow_while_idle = false;
};

struct ScheduleInterval {
  // Calendar fields of the repeating moment; absent ones match any value.
  std::optional<std::uint32_t> year, month, day, weekday, hour, minute, second;
  bool allow_while_idle = false;
};

enum class ScheduleEveryKind { year, month, two_weeks, week, day, hour, minute, second };

struct ScheduleEvery {
  ScheduleEveryKind interval = ScheduleEveryKind::day;
  std::uint32_t count = 0;
  bool allow_while_idle = false;
};

using Schedule = std::variant<ScheduleAt, ScheduleInterval, ScheduleEvery>;

struct Attachment {
  std::string id;
  std::string url;
};

// Only `title`, `body` and `sound` change what the desktop shows; the rest is checked for its
// type so that a page learns about a malformed request, and then has no effect here.
struct NotificationRequest {
  std::int32_t id = 0;
  std::optional<std::string> channel_id;
  std::optional<std::string> title;
  std::optional<std::string> body;
  std::optional<Schedule> schedule;
  std::optional<std::string> large_body;
  std::optional<std::string> summary;
  std::optional<std::string> action_type_id;
  std::optional<std::string> group;
  bool group_summary = false;
  std::optional<std::string> sound;
  std::vector<std::string> inbox_lines;
  std::optional<std::string> icon;
  std::optional<std::string> large_icon;
  std::optional<std::string> icon_color;
  std::vector<Attachment> attachments;
  nlohmann::json extra = nlohmann::json::object();
  bool ongoing = false;
  bool auto_cancel = false;
  bool silent = false;
};

// Reads the `options` argument of a "notify" call. On failure the error message is the exact
// rejection text the page receives.
Result<NotificationRequest> read_notification_request(const bridge::Command& command);

}  // namespace orvane::notifications
