#include "notifications/gdbus.desktop_notifier.hpp"

#include <gio/gdesktopappinfo.h>

#include <utility>

#include "app/definition.hpp"
#include "notifications/gdbus.notification_center.hpp"
#include "notifications/notification_service.hpp"
#include "shell/gobject_ptr.hpp"

namespace orvane::notifications {

namespace {
// Deliveries beyond this many wait for a thread; a page cannot make the process start threads
// without bound by sending notifications to a stalled server.
constexpr int delivery_threads = 16;
}  // namespace

bool desktop_entry_installed(std::string_view identifier) {
  if (identifier.empty()) return false;
  const std::string desktop_id = std::string(identifier) + ".desktop";
  auto info = shell::GObjectPtr<GDesktopAppInfo>::adopt(g_desktop_app_info_new(desktop_id.c_str()));
  return static_cast<bool>(info);
}

std::shared_ptr<DesktopNotifier> make_desktop_notifier(std::string product_name, GDBusConnection* bus) {
  return DesktopNotifier::create(std::move(product_name),
                                 std::make_unique<FreedesktopNotificationCenter>(bus),
                                 &desktop_entry_installed);
}

void spawn_delivery(std::function<void()> delivery) {
  // Lives as long as the process, so no worker ever outlives its pool.
  static GThreadPool* const pool = g_thread_pool_new(
      [](gpointer data, gpointer) {
        std::unique_ptr<std::function<void()>> task(static_cast<std::function<void()>*>(data));
        try {
          (*task)();
        } catch (...) {
          // Delivery problems are never reported.
        }
      },
      nullptr, delivery_threads, FALSE, nullptr);
  g_thread_pool_push(pool, new std::function<void()>(std::move(delivery)), nullptr);
}

std::unique_ptr<NotificationService> make_notification_service() {
  // The product name is the one the definition gives; setup passes the same to the service.
  return std::make_unique<NotificationService>(
      make_desktop_notifier(generated_app_config().identity.product_name), &spawn_delivery);
}

}  // namespace orvane::notifications
