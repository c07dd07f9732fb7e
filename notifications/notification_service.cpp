#include "notifications/notification_service.hpp"

#include <utility>

#include "app/definition.hpp"
#include "notifications/page_scripts.hpp"

namespace orvane::notifications {

NotificationService::NotificationService(std::shared_ptr<DesktopNotifier> notifier,
                                         DeliveryRunner run_delivery)
    : notifier_(std::move(notifier)),
      run_delivery_(std::move(run_delivery)),
      // The Linux desktop never refuses notifications to an application.
      page_script_(render_shim_script(false)) {}

Result<void> NotificationService::setup(const bridge::SetupContext& context) {
  product_name_ = context.definition.config.identity.product_name;
  identifier_ = context.definition.config.identity.identifier;
  // The freedesktop activation token has no use here yet: presenting from a click on X11 works
  // without it.
  notifier_->set_present_window([present = context.present_main_window](const std::string&) {
    if (present) present();
  });
  return {};
}

bool NotificationService::handle(const bridge::Command& command, bridge::Answer answer) {
  if (command.word == "notify") {
    notify(command, answer);
    return true;
  }
  // The desktop grants notifications without asking the user, so both answers are fixed.
  if (command.word == "request_permission") {
    answer.resolve("granted");
    return true;
  }
  if (command.word == "is_permission_granted") {
    answer.resolve(true);
    return true;
  }
  return false;
}

void NotificationService::notify(const bridge::Command& command, const bridge::Answer& answer) {
  auto request = read_notification_request(command);
  if (!request) {
    answer.reject(request.error().message);
    return;
  }
  DeliveryRequest delivery = make_delivery_request(request.value(), product_name_);
  // Only the first attempt of the process counts; its outcome changes nothing here.
  (void)notifier_->attribute(identifier_);
  // Nobody waits for the delivery: the page is answered now, the desktop may take up to two
  // seconds to confirm.
  run_delivery_([notifier = notifier_, delivery = std::move(delivery)] { notifier->deliver(delivery); });
  answer.resolve(nullptr);
}

}  // namespace orvane::notifications
