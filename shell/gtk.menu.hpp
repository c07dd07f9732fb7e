// The default menu bar on GTK: a GMenu with application actions and accelerators.
#pragma once

#include <gtk/gtk.h>

#include "app/default_menu.hpp"
#include "app/result.hpp"

namespace orvane::shell {

// Builds the menu bar from `menu` and installs it on `application` with its actions and
// accelerators. Main thread only; elsewhere it fails with the menu's fatal text.
Result<void> install_default_menu(GtkApplication* application, const DefaultMenu& menu, GdkPixbuf* about_logo);

// Lets the focused web view see the editing shortcuts (copy, paste, …) before the menu's
// accelerators take them.
void route_editing_keys_to_page(GtkWindow* window);

}  // namespace orvane::shell
