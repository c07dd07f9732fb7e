// How one notification becomes the arguments of org.freedesktop.Notifications.Notify. Kept apart
// from the D-Bus code so the mapping can be read and tested on its own.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "notifications/notification_center.hpp"

namespace orvane::notifications {

// The freedesktop sound theme's name for an incoming message, our stand-in for the usual sound.
inline constexpr std::string_view freedesktop_default_sound = "message-new-instant";
// The action key servers report when the notification itself is clicked.
inline constexpr std::string_view freedesktop_default_action = "default";

using NotifyHintValue = std::variant<bool, std::string>;

struct NotifyArguments {
  std::string app_name;
  std::uint32_t replaces_id = 0;
  std::string app_icon;
  std::string summary;
  std::string body;
  std::vector<std::string> actions;  // key, label, key, label, …
  std::vector<std::pair<std::string, NotifyHintValue>> hints;
  std::int32_t expire_timeout = -1;  // the server's own default
  bool operator==(const NotifyArguments&) const = default;
};

// `server_reads_markup`: the server announced "body-markup", so page text is escaped to be shown
// as written rather than read as markup.
NotifyArguments make_notify_arguments(const SenderIdentity& sender, const CenterNotification& notification,
                                      bool server_reads_markup);

// Escapes the three characters that start or end markup: &, < and >.
std::string escape_body_markup(std::string_view text);

}  // namespace orvane::notifications
