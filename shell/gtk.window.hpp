// GTK windows made from window definitions.
#pragma once

#include <gtk/gtk.h>

#include "app/definition.hpp"

namespace orvane::shell {

// A toplevel for `definition` inside `application`: title, inner size, size limits, centring,
// the window switches and `icon`. Not shown yet.
GtkWindow* create_gtk_window(GtkApplication* application, const WindowDefinition& definition,
                             const IconImage& icon);

// The icon image as a pixbuf that borrows its pixels (transfer full; unref when done).
GdkPixbuf* icon_pixbuf(const IconImage& icon);

}  // namespace orvane::shell
