#include "notifications/desktop_notifier.hpp"

#include <utility>

#include "app/tasks.hpp"

namespace orvane::notifications {

// Runs on the main thread, as the center reports.
class DesktopNotifier::Delegate final : public NotificationCenterDelegate {
 public:
  explicit Delegate(DesktopNotifier& owner) : owner_(owner) {}

  void delivered(const std::string& identifier) override {
    if (auto id = NotificationId::parse(identifier)) owner_.pending_.mark_delivered(*id);
  }

  void activated(const std::string& identifier, const std::string& activation_token) override {
    owner_.center_->remove_delivered(identifier);
    // A clicked notification brings its application to the front.
    if (owner_.present_) owner_.present_(activation_token);
  }

  void dismissed(const std::string& identifier) override { owner_.center_->remove_delivered(identifier); }

 private:
  DesktopNotifier& owner_;
};

std::shared_ptr<DesktopNotifier> DesktopNotifier::create(std::string product_name,
                                                         std::unique_ptr<NotificationCenter> center,
                                                         Attribution::Lookup lookup) {
  // The center and its delegate belong to the main thread, so the notifier ends there even
  // when a background delivery held the last reference.
  return std::shared_ptr<DesktopNotifier>(
      new DesktopNotifier(std::move(product_name), std::move(center), std::move(lookup)),
      [](DesktopNotifier* notifier) {
        if (on_main_thread())
          delete notifier;
        else
          post_to_main([notifier] { delete notifier; });
      });
}

DesktopNotifier::DesktopNotifier(std::string product_name, std::unique_ptr<NotificationCenter> center,
                                 Attribution::Lookup lookup)
    : product_name_(std::move(product_name)),
      attribution_(std::move(lookup)),
      center_(std::move(center)),
      delegate_(std::make_unique<Delegate>(*this)) {
  center_->set_delegate(delegate_.get());
}

DesktopNotifier::~DesktopNotifier() { center_->set_delegate(nullptr); }

AttributionOutcome DesktopNotifier::attribute(std::string_view identifier) {
  return attribution_.attribute(identifier);
}

void DesktopNotifier::set_present_window(PresentWindow present) { present_ = std::move(present); }

CenterNotification DesktopNotifier::compose(const std::string& identifier, const DeliveryRequest& request) {
  CenterNotification notification;
  notification.identifier = identifier;
  notification.title = request.title;
  if (!request.subtitle.empty()) notification.subtitle = request.subtitle;
  notification.informative_text = request.body;
  if (request.sound && !request.sound->empty()) {
    if (*request.sound == default_sound_name)
      notification.sound = NotificationSound{.system_default = true, .name = {}};
    else
      notification.sound = NotificationSound{.system_default = false, .name = *request.sound};
  }
  return notification;
}

void DesktopNotifier::deliver(const DeliveryRequest& request) {
  auto id = NotificationId::random();
  if (!id) return;  // no entropy, no notification; delivery problems are never reported
  pending_.insert(id.value());

  SenderIdentity sender{product_name_, attribution_.identifier()};
  // The center lives on the main thread; a notifier that is gone by then shows nothing.
  post_to_main([weak = weak_from_this(), sender = std::move(sender),
                notification = compose(id.value().text(), request)] {
    if (auto self = weak.lock()) self->center_->deliver(sender, notification);
  });
  // On the main thread the confirmation could never arrive while we wait: hand over and go.
  const std::chrono::steady_clock::duration wait =
      on_main_thread() ? std::chrono::steady_clock::duration::zero() : delivery_wait;
  pending_.wait_and_remove(id.value(), wait);
}

}  // namespace orvane::notifications
