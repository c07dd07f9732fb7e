/*
 * Builds the menu bar as plain data. standard_item gives each item kind its stored label, shown
 * label and shortcut, and build_default_menu arranges those items into six submenus and fills the
 * about-panel name and version from the definition. Shown labels come from strip_mnemonics, and
 * the three labels that carry the application name go through label_with_name. gtk_accelerator
 * stands apart from the build and turns one item's shortcut into GTK accelerator text.
 */
#include "app/default_menu.hpp"

#include "app/definition.hpp"

namespace orvane {

// Walks the bytes once: a lone '&' is dropped and the byte after it is kept, while "&&" emits one
// '&' and skips the second. For example "C&lose Window" gives "Close Window", "A&&B" gives "A&B",
// and a trailing '&' simply vanishes.
std::string strip_mnemonics(std::string_view stored_label) {
  std::string shown;
  for (std::size_t i = 0; i < stored_label.size(); ++i) {
    if (stored_label[i] != '&') {
      shown += stored_label[i];
    } else if (i + 1 < stored_label.size() && stored_label[i + 1] == '&') {
      shown += '&';
      ++i;
    }
  }
  return shown;
}

// Only the two ends are trimmed, so spaces inside the name stay; "Quit" with "" becomes "Quit "
// and then "Quit".
std::string label_with_name(std::string_view word, std::string_view application_name) {
  std::string text = std::string(word) + " " + std::string(application_name);
  const auto is_space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  std::size_t begin = 0, end = text.size();
  while (begin < end && is_space(text[begin])) ++begin;
  while (end > begin && is_space(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

MenuItem standard_item(MenuItemKind kind, std::string_view name) {
  const auto command = [](char key) { return Shortcut{.command = true, .key = key}; };
  // Starts with both labels empty and no shortcut, which is exactly what a separator keeps.
  MenuItem item{kind, "", "", {}};
  switch (kind) {
    case MenuItemKind::separator: break;
    case MenuItemKind::about: item.stored_label = label_with_name("About", name); break;
    case MenuItemKind::services: item.stored_label = "Services"; break;
    case MenuItemKind::hide:
      item.stored_label = label_with_name("Hide", name);
      item.shortcut = command('h');
      break;
    case MenuItemKind::hide_others:
      item.stored_label = "Hide Others";
      item.shortcut = Shortcut{.command = true, .option = true, .key = 'h'};
      break;
    case MenuItemKind::quit:
      item.stored_label = label_with_name("Quit", name);
      item.shortcut = command('q');
      break;
    case MenuItemKind::close_window:
      item.stored_label = "C&lose Window";
      item.shortcut = command('w');
      break;
    case MenuItemKind::undo:
      item.stored_label = "Undo";
      item.shortcut = command('z');
      break;
    case MenuItemKind::redo:
      item.stored_label = "Redo";
      item.shortcut = Shortcut{.command = true, .shift = true, .key = 'z'};
      break;
    case MenuItemKind::cut:
      item.stored_label = "Cu&t";
      item.shortcut = command('x');
      break;
    case MenuItemKind::copy:
      item.stored_label = "&Copy";
      item.shortcut = command('c');
      break;
    case MenuItemKind::paste:
      item.stored_label = "&Paste";
      item.shortcut = command('v');
      break;
    case MenuItemKind::select_all:
      item.stored_label = "Select &All";
      item.shortcut = command('a');
      break;
    case MenuItemKind::toggle_full_screen:
      item.stored_label = "Toggle Full Screen";
      item.shortcut = Shortcut{.command = true, .control = true, .key = 'f'};
      break;
    case MenuItemKind::minimize:
      item.stored_label = "&Minimize";
      item.shortcut = command('m');
      break;
    case MenuItemKind::zoom: item.stored_label = "Zoom"; break;
    case MenuItemKind::show_all: item.stored_label = "Show All"; break;
    case MenuItemKind::bring_all_to_front: item.stored_label = "Bring All to Front"; break;
  }
  // Every case, separator included, falls through to here, so label is always derived from
  // stored_label and the two cannot drift apart.
  item.label = strip_mnemonics(item.stored_label);
  return item;
}

DefaultMenu build_default_menu(const AppDefinition& definition, std::string_view name) {
  DefaultMenu menu;
  // The about panel and the first submenu's title use the package name, while item labels use the
  // `name` argument, so the two can differ.
  menu.about.name = definition.package.name;
  menu.about.version = definition.package.version.text();
  // No copyright, icon, credits or author: the definition names none.

  const auto items = [name](std::initializer_list<MenuItemKind> kinds) {
    std::vector<MenuItem> list;
    for (MenuItemKind kind : kinds) list.push_back(standard_item(kind, name));
    return list;
  };
  using K = MenuItemKind;
  // Only the Window and Help submenus carry reserved ids, and Help has no items. Both are built
  // first and moved in last, giving the order: application, File, Edit, View, Window, Help.
  Submenu window{"Window", true, std::string(window_menu_id), items({K::minimize, K::zoom, K::separator, K::close_window})};
  Submenu help{"Help", true, std::string(help_menu_id), {}};
  menu.submenus.push_back(Submenu{definition.package.name, true, "",
                                  items({K::about, K::separator, K::services, K::separator, K::hide,
                                         K::hide_others, K::separator, K::quit})});
  // Close Window appears here and again in the Window submenu, with the same label and shortcut.
  menu.submenus.push_back(Submenu{"File", true, "", items({K::close_window})});
  menu.submenus.push_back(Submenu{"Edit", true, "",
                                  items({K::undo, K::redo, K::separator, K::cut, K::copy, K::paste, K::select_all})});
  menu.submenus.push_back(Submenu{"View", true, "", items({K::toggle_full_screen})});
  menu.submenus.push_back(std::move(window));
  menu.submenus.push_back(std::move(help));
  return menu;
}

std::string gtk_accelerator(MenuItemKind kind, const Shortcut& shortcut) {
  if (kind == MenuItemKind::toggle_full_screen) return "F11";
  if (shortcut.empty()) return "";
  std::string text;
  if (shortcut.shift) text += "<Shift>";
  // Control is written only when Command is absent, because Command already becomes <Primary>. So
  // Shift-Command-Z gives "<Shift><Primary>z".
  if (shortcut.control && !shortcut.command) text += "<Control>";
  if (shortcut.option) text += "<Alt>";
  if (shortcut.command) text += "<Primary>";
  text += shortcut.key;
  return text;
}

}  // namespace orvane
