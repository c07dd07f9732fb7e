/*
 * Builds the application's menubar from a DefaultMenu and carries out its items.
 * install_default_menu turns each submenu into a GMenu whose separators split the items into
 * sections, and it registers one "app." action per item kind through add_action. Each action calls
 * perform with a MenuContext shared through a shared_ptr. perform acts on the active window, on
 * all of the application's windows, or on the focused web view for editing items.
 * route_editing_keys_to_page is a separate hook that gives clipboard and undo shortcuts to a
 * focused web view before window accelerators run.
 */
#include "shell/gtk.menu.hpp"

#include <webkit2/webkit2.h>

#include <string>

#include "app/tasks.hpp"
#include "shell/gobject_ptr.hpp"

namespace orvane::shell {

namespace {

// Holds a copy of the about text and its own reference to the logo, so both outlive the
// DefaultMenu and pixbuf passed to install_default_menu.
struct MenuContext {
  AboutPanelInfo about;
  GObjectPtr<GdkPixbuf> logo;
};

GtkWindow* active_window(GtkApplication* application) { return gtk_application_get_active_window(application); }

WebKitWebView* focused_web_view(GtkApplication* application) {
  GtkWindow* window = active_window(application);
  if (!window) return nullptr;
  // Only the window's direct child is examined. A web view nested deeper gives nothing, and
  // editing items then do nothing.
  GtkWidget* child = gtk_bin_get_child(GTK_BIN(window));
  return child && WEBKIT_IS_WEB_VIEW(child) ? WEBKIT_WEB_VIEW(child) : nullptr;
}

const char* action_name(MenuItemKind kind) {
  switch (kind) {
    case MenuItemKind::about: return "about";
    case MenuItemKind::hide: return "hide";
    case MenuItemKind::hide_others: return "hide-others";
    case MenuItemKind::quit: return "quit";
    case MenuItemKind::close_window: return "close-window";
    case MenuItemKind::undo: return "undo";
    case MenuItemKind::redo: return "redo";
    case MenuItemKind::cut: return "cut";
    case MenuItemKind::copy: return "copy";
    case MenuItemKind::paste: return "paste";
    case MenuItemKind::select_all: return "select-all";
    case MenuItemKind::toggle_full_screen: return "toggle-full-screen";
    case MenuItemKind::minimize: return "minimize";
    case MenuItemKind::zoom: return "zoom";
    case MenuItemKind::show_all: return "show-all";
    case MenuItemKind::bring_all_to_front: return "bring-all-to-front";
    // These kinds have no action; install_default_menu handles them before it asks for a name.
    case MenuItemKind::separator:
    case MenuItemKind::services: return nullptr;
  }
  return nullptr;
}

const char* editing_command(MenuItemKind kind) {
  switch (kind) {
    case MenuItemKind::undo: return WEBKIT_EDITING_COMMAND_UNDO;
    case MenuItemKind::redo: return WEBKIT_EDITING_COMMAND_REDO;
    case MenuItemKind::cut: return WEBKIT_EDITING_COMMAND_CUT;
    case MenuItemKind::copy: return WEBKIT_EDITING_COMMAND_COPY;
    case MenuItemKind::paste: return WEBKIT_EDITING_COMMAND_PASTE;
    case MenuItemKind::select_all: return WEBKIT_EDITING_COMMAND_SELECT_ALL;
    // Every other kind has no editing command, so perform's default case ignores it.
    default: return nullptr;
  }
}

void show_about(GtkApplication* application, const MenuContext& context) {
  GtkWindow* parent = active_window(application);
  GtkWidget* dialog = gtk_about_dialog_new();
  auto* about = GTK_ABOUT_DIALOG(dialog);
  if (context.about.name) gtk_about_dialog_set_program_name(about, context.about.name->c_str());
  if (context.about.version) gtk_about_dialog_set_version(about, context.about.version->c_str());
  if (context.about.copyright) gtk_about_dialog_set_copyright(about, context.about.copyright->c_str());
  if (context.about.credits) gtk_about_dialog_set_comments(about, context.about.credits->c_str());
  // Without a logo GTK shows a broken-image placeholder.
  if (context.logo) gtk_about_dialog_set_logo(about, context.logo.get());
  if (parent) gtk_window_set_transient_for(GTK_WINDOW(dialog), parent);
  gtk_window_set_destroy_with_parent(GTK_WINDOW(dialog), TRUE);
  // Any response, including closing the dialog, destroys it.
  g_signal_connect(dialog, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
  gtk_window_present(GTK_WINDOW(dialog));
}

void perform(GtkApplication* application, MenuItemKind kind, const MenuContext& context) {
  GtkWindow* window = active_window(application);
  switch (kind) {
    case MenuItemKind::about: show_about(application, context); break;
    case MenuItemKind::quit: g_application_quit(G_APPLICATION(application)); break;
    case MenuItemKind::close_window:
      if (window) gtk_window_close(window);  // the window's close request, as its close button
      break;
    case MenuItemKind::hide:
      // Hide iconifies every window of the application, not just the active one.
      for (GList* item = gtk_application_get_windows(application); item; item = item->next)
        gtk_window_iconify(GTK_WINDOW(item->data));
      break;
    case MenuItemKind::hide_others:  // other applications are not ours to hide on this desktop
    case MenuItemKind::show_all:
      break;
    case MenuItemKind::bring_all_to_front:
      for (GList* item = gtk_application_get_windows(application); item; item = item->next)
        gtk_window_present(GTK_WINDOW(item->data));
      break;
    case MenuItemKind::minimize:
      if (window) gtk_window_iconify(window);
      break;
    case MenuItemKind::zoom:
      if (window) gtk_window_is_maximized(window) ? gtk_window_unmaximize(window) : gtk_window_maximize(window);
      break;
    case MenuItemKind::toggle_full_screen:
      if (window) {
        GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(window));
        // A window that is not yet realized has no GDK window, counts as not full screen, and so
        // is put into full screen.
        const bool full = surface && (gdk_window_get_state(surface) & GDK_WINDOW_STATE_FULLSCREEN);
        full ? gtk_window_unfullscreen(window) : gtk_window_fullscreen(window);
      }
      break;
    default:
      if (const char* command = editing_command(kind))
        if (WebKitWebView* view = focused_web_view(application)) webkit_web_view_execute_editing_command(view, command);
      break;
  }
}

void add_action(GtkApplication* application, MenuItemKind kind, std::shared_ptr<MenuContext> context) {
  const char* name = action_name(kind);
  // A kind that is already registered keeps its first action. A repeated item or a second install
  // therefore reuses the earlier action and the context it captured.
  if (!name || g_action_map_lookup_action(G_ACTION_MAP(application), name)) return;
  auto action = GObjectPtr<GSimpleAction>::adopt(g_simple_action_new(name, nullptr));
  connect_signal<void(GVariant*)>(action.get(), "activate", [application, kind, context](GVariant*) {
    perform(application, kind, *context);
  });
  // The action map takes its own reference, so the adopted pointer can be released when this
  // function ends.
  g_action_map_add_action(G_ACTION_MAP(application), G_ACTION(action.get()));
}

}  // namespace

Result<void> install_default_menu(GtkApplication* application, const DefaultMenu& menu, GdkPixbuf* about_logo) {
  // GTK objects are created here, so a call from another thread fails with an error before
  // anything is built.
  if (!on_main_thread()) return make_error("can only create menu on the main thread");
  auto context = std::make_shared<MenuContext>();
  context->about = menu.about;
  if (about_logo) context->logo = GObjectPtr<GdkPixbuf>::ref(about_logo);

  auto menubar = GObjectPtr<GMenu>::adopt(g_menu_new());
  for (const Submenu& submenu : menu.submenus) {
    auto submenu_model = GObjectPtr<GMenu>::adopt(g_menu_new());
    // GMenu draws separators between sections.
    auto section = GObjectPtr<GMenu>::adopt(g_menu_new());
    // Appends the section only if it has items, so a leading separator or two separators in a row
    // add no empty section. For example, copy, separator, separator, paste gives two sections.
    const auto close_section = [&] {
      if (g_menu_model_get_n_items(G_MENU_MODEL(section.get())) > 0)
        g_menu_append_section(submenu_model.get(), nullptr, G_MENU_MODEL(section.get()));
      section = GObjectPtr<GMenu>::adopt(g_menu_new());
    };
    for (const MenuItem& item : submenu.items) {
      // Returning here leaves the actions added so far registered but sets no menubar.
      if (!on_main_thread()) return make_error("can only create menu item on the main thread");
      if (item.kind == MenuItemKind::separator) {
        close_section();
        continue;
      }
      if (item.kind == MenuItemKind::services) {
        // The desktop offers no services menu to fill; the item keeps its place, empty.
        auto services = GObjectPtr<GMenu>::adopt(g_menu_new());
        g_menu_append_submenu(section.get(), item.label.c_str(), G_MENU_MODEL(services.get()));
        continue;
      }
      add_action(application, item.kind, context);
      // action_name is non-null here because separator and services were handled above.
      const std::string detailed = std::string("app.") + action_name(item.kind);
      auto menu_item = GObjectPtr<GMenuItem>::adopt(g_menu_item_new(item.label.c_str(), detailed.c_str()));
      const std::string accelerator = gtk_accelerator(item.kind, item.shortcut);
      if (!accelerator.empty()) {
        g_menu_item_set_attribute(menu_item.get(), "accel", "s", accelerator.c_str());
        const char* accelerators[] = {accelerator.c_str(), nullptr};
        // This call replaces the action's accelerator list, so for two items of one kind, the
        // later non-empty accelerator is the one bound.
        gtk_application_set_accels_for_action(application, detailed.c_str(), accelerators);
      }
      g_menu_append_item(section.get(), menu_item.get());
    }
    // Closes the last section, which has no separator after it.
    close_section();
    auto entry = GObjectPtr<GMenuItem>::adopt(g_menu_item_new_submenu(submenu.title.c_str(), G_MENU_MODEL(submenu_model.get())));
    if (!submenu.reserved_id.empty()) g_menu_item_set_attribute(entry.get(), "id", "s", submenu.reserved_id.c_str());
    g_menu_append_item(menubar.get(), entry.get());
  }
  // The menubar is set once, after all submenus are built.
  gtk_application_set_menubar(application, G_MENU_MODEL(menubar.get()));
  return {};
}

void route_editing_keys_to_page(GtkWindow* window) {
  connect_signal<gboolean(GdkEventKey*)>(window, "key-press-event", [window](GdkEventKey* event) -> gboolean {
    // Masking to the default modifiers ignores lock keys. Shift is allowed, so Ctrl+Shift+Z also
    // passes, as z.
    const auto modifiers = event->state & gtk_accelerator_get_default_mod_mask();
    if (!(modifiers & GDK_CONTROL_MASK) || (modifiers & (GDK_MOD1_MASK | GDK_SUPER_MASK))) return FALSE;
    switch (gdk_keyval_to_lower(event->keyval)) {
      case GDK_KEY_c: case GDK_KEY_v: case GDK_KEY_x: case GDK_KEY_a: case GDK_KEY_z: break;
      default: return FALSE;
    }
    GtkWidget* focus = gtk_window_get_focus(window);
    // Keys pressed while focus is elsewhere follow GTK's normal order.
    if (!focus || !WEBKIT_IS_WEB_VIEW(focus)) return FALSE;
    // GTK runs window accelerators before the focused widget; offer the key to the page first.
    // WebKit hands back what the page did not use, and the accelerator then still runs.
    return gtk_window_propagate_key_event(window, event);
  });
}

}  // namespace orvane::shell
