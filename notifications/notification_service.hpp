// The command group "notification": what pages may ask of the desktop notifier.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "bridge/command_group.hpp"
#include "notifications/desktop_notifier.hpp"

namespace orvane::notifications {

class NotificationService final : public bridge::CommandGroup {
 public:
  // Runs one delivery in the background. A delivery may hold its thread for two seconds, so the
  // application gives deliveries threads of their own, apart from the pool that answers calls.
  using DeliveryRunner = std::function<void(std::function<void()>)>;

  NotificationService(std::shared_ptr<DesktopNotifier> notifier, DeliveryRunner run_delivery);

  std::string_view name() const override { return "notification"; }
  bool handle(const bridge::Command& command, bridge::Answer answer) override;
  std::string page_script() const override { return page_script_; }
  // Takes the product name (the title of notifications that have none) and the application
  // identifier (what they are attributed to) from the definition, and lets a click on a
  // notification bring the main window to the front.
  Result<void> setup(const bridge::SetupContext& context) override;

 private:
  void notify(const bridge::Command& command, const bridge::Answer& answer);

  std::shared_ptr<DesktopNotifier> notifier_;
  DeliveryRunner run_delivery_;
  std::string page_script_;
  // Written once by setup, on the main thread, before any page can call.
  std::string product_name_;
  std::string identifier_;
};

// The service over the desktop's freedesktop notification server (gdbus.desktop_notifier.cpp).
std::unique_ptr<NotificationService> make_notification_service();

}  // namespace orvane::notifications
