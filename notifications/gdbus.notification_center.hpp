// The notification-center layer over the freedesktop notification service
// (org.freedesktop.Notifications on the session bus), called directly through GDBus.
#pragma once

#include <gio/gio.h>

#include <memory>

#include "notifications/notification_center.hpp"

namespace orvane::notifications {

class FreedesktopNotificationCenter final : public NotificationCenter {
 public:
  // Touches no bus until the first delivery, then uses the session bus, or `bus` when given.
  // Main thread only, like every member.
  explicit FreedesktopNotificationCenter(GDBusConnection* bus = nullptr);
  ~FreedesktopNotificationCenter() override;
  FreedesktopNotificationCenter(const FreedesktopNotificationCenter&) = delete;
  FreedesktopNotificationCenter& operator=(const FreedesktopNotificationCenter&) = delete;

  void set_delegate(NotificationCenterDelegate* delegate) override;
  void deliver(const SenderIdentity& sender, const CenterNotification& notification) override;
  void remove_delivered(const std::string& identifier) override;

 private:
  struct Impl;
  std::shared_ptr<Impl> impl_;
};

}  // namespace orvane::notifications
