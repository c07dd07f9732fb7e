// Our small notification-center layer: the operations the notifier needs from the desktop's
// notification facility, and the three things the facility reports back.
// Every member is called on the main thread, and the delegate is called there too.
#pragma once

#include <optional>
#include <string>

namespace orvane::notifications {

struct NotificationSound {
  bool system_default = false;  // the desktop's usual notification sound
  std::string name;             // otherwise a sound of the desktop's sound theme
  bool operator==(const NotificationSound&) const = default;
};

struct CenterNotification {
  std::string identifier;  // our identifier's text form
  std::string title;
  std::optional<std::string> subtitle;  // only when not empty
  std::string informative_text;
  std::optional<NotificationSound> sound;  // none: silent
  bool operator==(const CenterNotification&) const = default;
};

// Who the notification is shown as: the product name, and the application identifier when the
// desktop knows an application under it.
struct SenderIdentity {
  std::string product_name;
  std::optional<std::string> attributed_identifier;
  bool operator==(const SenderIdentity&) const = default;
};

class NotificationCenterDelegate {
 public:
  virtual ~NotificationCenterDelegate() = default;
  // The facility took the notification.
  virtual void delivered(const std::string& identifier) = 0;
  // The user clicked it. `activation_token` lets the window be raised past focus-stealing
  // prevention; empty when the facility gave none.
  virtual void activated(const std::string& identifier, const std::string& activation_token) = 0;
  // The user dismissed it.
  virtual void dismissed(const std::string& identifier) = 0;
};

class NotificationCenter {
 public:
  virtual ~NotificationCenter() = default;
  // The delegate must outlive the center, or be replaced by nullptr first.
  virtual void set_delegate(NotificationCenterDelegate* delegate) = 0;
  // Shows `notification` at once; reports `delivered` when the facility has taken it.
  virtual void deliver(const SenderIdentity& sender, const CenterNotification& notification) = 0;
  // Takes a shown notification off the desktop; unknown identifiers are ignored.
  virtual void remove_delivered(const std::string& identifier) = 0;
};

}  // namespace orvane::notifications
