// Puts notifications on the desktop, one per request, attributed to the application, and tidies
// up the ones the user clicks or dismisses. Nothing it learns reaches a page.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "notifications/attribution.hpp"
#include "notifications/delivery_request.hpp"
#include "notifications/notification_center.hpp"
#include "notifications/pending_deliveries.hpp"

namespace orvane::notifications {

class DesktopNotifier : public std::enable_shared_from_this<DesktopNotifier> {
 public:
  // Brings the application's window to the front (main thread). `activation_token` is the
  // desktop's token for the click, empty when it gave none.
  using PresentWindow = std::function<void(const std::string& activation_token)>;

  static constexpr std::chrono::seconds delivery_wait{2};

  // `center` is used on the main thread only; `lookup` decides attribution.
  static std::shared_ptr<DesktopNotifier> create(std::string product_name,
                                                 std::unique_ptr<NotificationCenter> center,
                                                 Attribution::Lookup lookup);
  ~DesktopNotifier();
  DesktopNotifier(const DesktopNotifier&) = delete;
  DesktopNotifier& operator=(const DesktopNotifier&) = delete;

  // Once per process: attribute notifications to `identifier`. Any thread.
  AttributionOutcome attribute(std::string_view identifier);

  // Shows one notification; returns when the desktop has taken it or after `delivery_wait`.
  // Call from a background worker, never from the main thread: it sleeps.
  void deliver(const DeliveryRequest& request);

  // Main thread.
  void set_present_window(PresentWindow present);

  // The notification as it is handed to the center (without its identifier's value mattering).
  static CenterNotification compose(const std::string& identifier, const DeliveryRequest& request);

 private:
  class Delegate;
  DesktopNotifier(std::string product_name, std::unique_ptr<NotificationCenter> center,
                  Attribution::Lookup lookup);

  std::string product_name_;
  Attribution attribution_;
  PendingDeliveries pending_;
  std::unique_ptr<NotificationCenter> center_;
  std::unique_ptr<Delegate> delegate_;
  PresentWindow present_;
};

}  // namespace orvane::notifications
