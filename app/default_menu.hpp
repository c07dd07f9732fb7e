// The application's menu bar as data: six submenus of standard items, built from the definition.
// The GTK side (shell/gtk.menu.*) turns it into a GMenu with actions and accelerators.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

struct AppDefinition;

enum class MenuItemKind {
  separator,
  about,
  services,
  hide,
  hide_others,
  quit,
  close_window,
  undo,
  redo,
  cut,
  copy,
  paste,
  select_all,
  toggle_full_screen,
  minimize,
  zoom,
  show_all,
  bring_all_to_front,
};

struct Shortcut {
  bool command = false, shift = false, option = false, control = false;
  char key = 0;  // lower-case letter; 0 for none
  bool empty() const { return key == 0; }
  bool operator==(const Shortcut&) const = default;
};

struct MenuItem {
  MenuItemKind kind = MenuItemKind::separator;
  std::string stored_label;  // may carry "&" mnemonic marks
  std::string label;         // what is shown
  Shortcut shortcut;
};

struct Submenu {
  std::string title;
  bool enabled = true;
  std::string reserved_id;  // the window and help submenus only
  std::vector<MenuItem> items;
};

struct AboutPanelInfo {
  std::optional<std::string> name, version, short_version, copyright, credits, author;
};

struct DefaultMenu {
  AboutPanelInfo about;
  std::vector<Submenu> submenus;
};

inline constexpr std::string_view window_menu_id = "orvane.window-menu";
inline constexpr std::string_view help_menu_id = "orvane.help-menu";

// Mnemonics are not shown: every single "&" goes, "&&" becomes one literal "&".
std::string strip_mnemonics(std::string_view stored_label);

// "About", "Hide", "Quit" + " " + name, trimmed, so an empty name leaves the bare word.
std::string label_with_name(std::string_view word, std::string_view application_name);

// One standard item of `kind`, with its default label and shortcut.
MenuItem standard_item(MenuItemKind kind, std::string_view application_name);

DefaultMenu build_default_menu(const AppDefinition& definition, std::string_view application_name);

// The GTK accelerator text of a shortcut, e.g. "<Primary>q". Command maps to Ctrl (<Primary>),
// Option to Alt. Toggle Full Screen is the exception: Control-Command-F would collapse to Ctrl+F
// here and take the page's find key, so it is F11, as elsewhere on this desktop.
std::string gtk_accelerator(MenuItemKind kind, const Shortcut& shortcut);

}  // namespace orvane
