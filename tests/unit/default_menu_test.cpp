// The menu bar's model: label rules, shortcuts and their GTK accelerators, the structure.
#include <gtest/gtest.h>

#include "app/default_menu.hpp"
#include "app/definition.hpp"
#include "assets/asset_source.hpp"

namespace orvane {
namespace {

// A single ampersand marks a mnemonic and is dropped, while a doubled one stands for a literal
// ampersand. In "&&&x" the pair gives "&" and the lone one before x is dropped, leaving "&x".
TEST(MenuLabels, MnemonicsAndNames) {
  const std::pair<const char*, const char*> mnemonic_cases[] = {
      {"C&lose Window", "Close Window"}, {"Cu&t", "Cut"}, {"Select &All", "Select All"},
      {"Salt && Pepper", "Salt & Pepper"}, {"&&&x", "&x"}, {"trailing&", "trailing"}, {"", ""}};
  for (const auto& [stored, shown] : mnemonic_cases) EXPECT_EQ(strip_mnemonics(stored), shown) << stored;

  EXPECT_EQ(label_with_name("About", "orvane"), "About orvane");
  EXPECT_EQ(label_with_name("Quit", ""), "Quit");
  // The name follows the label after a single space. Its leading spaces are kept, while its
  // trailing ones do not appear in the result.
  EXPECT_EQ(label_with_name("Hide", "  spaced  "), "Hide   spaced");
  // The mnemonic rule applies to labels made with the name too.
  EXPECT_EQ(standard_item(MenuItemKind::about, "R&D").label, "About RD");
  EXPECT_EQ(standard_item(MenuItemKind::quit, "R&&D").label, "Quit R&D");
}

// Each standard item's abstract shortcut is turned into a GTK accelerator string. Kinds without a
// shortcut must map to an empty string.
TEST(MenuShortcuts, MapOntoGtkAccelerators) {
  struct Case {
    MenuItemKind kind;
    const char* accelerator;
  };
  const Case cases[] = {
      {MenuItemKind::hide, "<Primary>h"},           {MenuItemKind::hide_others, "<Alt><Primary>h"},
      {MenuItemKind::quit, "<Primary>q"},           {MenuItemKind::close_window, "<Primary>w"},
      {MenuItemKind::undo, "<Primary>z"},           {MenuItemKind::redo, "<Shift><Primary>z"},
      {MenuItemKind::cut, "<Primary>x"},            {MenuItemKind::copy, "<Primary>c"},
      {MenuItemKind::paste, "<Primary>v"},          {MenuItemKind::select_all, "<Primary>a"},
      {MenuItemKind::minimize, "<Primary>m"},       {MenuItemKind::toggle_full_screen, "F11"},
      {MenuItemKind::zoom, ""},                     {MenuItemKind::about, ""},
      {MenuItemKind::services, ""}};
  for (const Case& c : cases) {
    const MenuItem item = standard_item(c.kind, "orvane");
    // The kind is passed along with the shortcut. Toggle Full Screen's abstract Control-Command-F
    // is expected to come out as F11 rather than as a modifier combination.
    EXPECT_EQ(gtk_accelerator(c.kind, item.shortcut), c.accelerator) << item.label;
  }
  // The abstract shortcut of Toggle Full Screen stays Control-Command-F.
  EXPECT_EQ(standard_item(MenuItemKind::toggle_full_screen, "").shortcut,
            (Shortcut{.command = true, .control = true, .key = 'f'}));
}

// Builds the menu from the embedded app definition and flattens each submenu into its title and
// labels, writing separators as "---". The whole layout can then be compared in a single
// assertion.
TEST(DefaultMenu, StructureReadBack) {
  auto definition = build_app_definition(assets::embedded_assets());
  ASSERT_TRUE(definition.ok());
  const DefaultMenu menu = build_default_menu(definition.value(), "orvane");
  EXPECT_EQ(menu.about.name, "orvane");
  EXPECT_EQ(menu.about.version, "0.1.0");
  EXPECT_FALSE(menu.about.copyright);

  std::vector<std::pair<std::string, std::vector<std::string>>> shown;
  for (const Submenu& submenu : menu.submenus) {
    std::vector<std::string> labels;
    for (const MenuItem& item : submenu.items)
      labels.push_back(item.kind == MenuItemKind::separator ? "---" : item.label);
    shown.emplace_back(submenu.title, labels);
    EXPECT_TRUE(submenu.enabled);
  }
  const decltype(shown) expected = {
      {"orvane", {"About orvane", "---", "Services", "---", "Hide orvane", "Hide Others", "---", "Quit orvane"}},
      {"File", {"Close Window"}},
      {"Edit", {"Undo", "Redo", "---", "Cut", "Copy", "Paste", "Select All"}},
      {"View", {"Toggle Full Screen"}},
      {"Window", {"Minimize", "Zoom", "---", "Close Window"}},
      {"Help", {}}};
  EXPECT_EQ(shown, expected);
  // The Window and Help submenus, at indexes 4 and 5 of the expected order, must carry the
  // reserved ids.
  EXPECT_EQ(menu.submenus[4].reserved_id, window_menu_id);
  EXPECT_EQ(menu.submenus[5].reserved_id, help_menu_id);
}

}  // namespace
}  // namespace orvane
