// The notifier as the application uses it: over the freedesktop notification service,
// attributed through the installed desktop entry.
#pragma once

#include <gio/gio.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "notifications/desktop_notifier.hpp"

namespace orvane::notifications {

// Whether "<identifier>.desktop" is installed where the desktop looks for applications.
bool desktop_entry_installed(std::string_view identifier);

// Over the session bus, or over `bus` when given.
std::shared_ptr<DesktopNotifier> make_desktop_notifier(std::string product_name,
                                                       GDBusConnection* bus = nullptr);

// Runs `delivery` on the threads kept for deliveries: a server that stalls holds each for up to
// two seconds, and must not take the shared pool that answers pages' calls with it.
void spawn_delivery(std::function<void()> delivery);

}  // namespace orvane::notifications
