// What the notifier is asked to show: one notification, already composed from a page's request.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "notifications/notification_request.hpp"

namespace orvane::notifications {

// The name pages use for "the desktop's usual notification sound".
inline constexpr std::string_view default_sound_name = "NSUserNotificationDefaultSoundName";

struct DeliveryRequest {
  std::string title;                 // may be empty
  std::string subtitle;              // empty: none
  std::string body;                  // may be empty
  std::optional<std::string> sound;  // none or empty: silent
  bool operator==(const DeliveryRequest&) const = default;
};

// A request without a title carries the product name, so the notification still says whose it is.
DeliveryRequest make_delivery_request(const NotificationRequest& request, std::string_view product_name);

}  // namespace orvane::notifications
