/*
 * Builds GTK toplevel windows from window definitions. create_gtk_window makes an application
 * window, sets its title and default size, then applies the definition's switches in turn: size
 * limits through apply_size_limits and the icon through apply_icon. icon_pixbuf wraps the icon's
 * RGBA bytes in a pixbuf that points at them rather than copying them. apply_icon drops its own
 * reference once the window holds the icon. The window is returned unshown, so showing it is up to
 * the caller.
 */
#include "shell/gtk.window.hpp"

#include "shell/gobject_ptr.hpp"

namespace orvane::shell {

namespace {

// Only limits the definition actually sets become hints. A missing side of a minimum takes 0 and a
// missing side of a maximum takes G_MAXSHORT. For example, max_width 800 alone gives a maximum of
// 800×32767. With no limits at all, no hints are sent.
void apply_size_limits(GtkWindow* window, const WindowDefinition& definition) {
  GdkGeometry geometry{};
  int hints = 0;
  if (definition.min_width || definition.min_height) {
    geometry.min_width = static_cast<int>(definition.min_width.value_or(0));
    geometry.min_height = static_cast<int>(definition.min_height.value_or(0));
    hints |= GDK_HINT_MIN_SIZE;
  }
  if (definition.max_width || definition.max_height) {
    geometry.max_width = static_cast<int>(definition.max_width.value_or(G_MAXSHORT));
    geometry.max_height = static_cast<int>(definition.max_height.value_or(G_MAXSHORT));
    hints |= GDK_HINT_MAX_SIZE;
  }
  // A null geometry widget applies the hints to the window itself.
  if (hints) gtk_window_set_geometry_hints(window, nullptr, &geometry, static_cast<GdkWindowHints>(hints));
}

void apply_icon(GtkWindow* window, const IconImage& icon) {
  if (GdkPixbuf* pixbuf = icon_pixbuf(icon)) {
    gtk_window_set_icon(window, pixbuf);
    // icon_pixbuf hands over a full reference and gtk_window_set_icon keeps its own, so this unref
    // releases only ours. An invalid image returns null, and the window keeps its default icon.
    g_object_unref(pixbuf);
  }
}

}  // namespace

GdkPixbuf* icon_pixbuf(const IconImage& icon) {
  // The buffer must hold exactly width×height×4 bytes, for example 4096 for a 32×32 icon. A zero
  // width is rejected. The row stride of width×4 means rows are tightly packed 8-bit RGBA with
  // alpha, and the null destroy function means the pixbuf never frees them.
  if (icon.width == 0 || icon.rgba.size() != std::size_t{icon.width} * icon.height * 4) return nullptr;
  // The pixels are static data: the pixbuf borrows them and frees nothing.
  return gdk_pixbuf_new_from_data(icon.rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(icon.width),
                                  static_cast<int>(icon.height), static_cast<int>(icon.width * 4), nullptr, nullptr);
}

GtkWindow* create_gtk_window(GtkApplication* application, const WindowDefinition& definition,
                             const IconImage& icon) {
  // gtk_application_window_new ties the window to the application, which keeps running while it
  // has windows.
  auto* window = GTK_WINDOW(gtk_application_window_new(application));
  gtk_window_set_title(window, definition.title.c_str());
  gtk_window_set_default_size(window, static_cast<int>(definition.width), static_cast<int>(definition.height));
  apply_size_limits(window, definition);
  if (definition.center) gtk_window_set_position(window, GTK_WIN_POS_CENTER);
  // The window is moved only when both x and y are set; a lone coordinate is ignored. When
  // centring is also requested, the move is applied after it.
  if (definition.x && definition.y) gtk_window_move(window, static_cast<int>(*definition.x), static_cast<int>(*definition.y));
  gtk_window_set_resizable(window, definition.resizable);
  gtk_window_set_deletable(window, definition.closable);
  gtk_window_set_decorated(window, definition.decorations);
  gtk_window_set_keep_above(window, definition.always_on_top);
  gtk_window_set_keep_below(window, definition.always_on_bottom);
  gtk_window_set_skip_taskbar_hint(window, definition.skip_taskbar);
  gtk_window_set_accept_focus(window, definition.focusable);
  gtk_window_set_focus_on_map(window, definition.focus);
  // Stick, maximize and fullscreen are requested before the window is mapped, and GTK applies them
  // when it is shown.
  if (definition.visible_on_all_workspaces) gtk_window_stick(window);
  if (definition.maximized) gtk_window_maximize(window);
  if (definition.fullscreen) gtk_window_fullscreen(window);
  apply_icon(window, icon);
  return window;
}

}  // namespace orvane::shell
