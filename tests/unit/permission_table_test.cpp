// The generated command permission table: what this application grants, and the catalogue the
// grants were resolved from.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/permissions/permission_table.hpp"

namespace orvane::permissions {
namespace {

// The generated table is built on first use and then reused by every test here. The function-local
// static is initialised only once, even under concurrent calls.
const CommandPermissionTable& table() {
  static const CommandPermissionTable built = build_command_permission_table();
  return built;
}

// A linear search over catalogue, which is iterated as ordered key and value pairs. A missing key
// records a non-fatal failure and returns an empty catalogue, so the caller's size checks fail too
// instead of crashing.
const GroupCatalogue& group(const std::string& key) {
  for (const auto& [k, catalogue] : table().catalogue)
    if (k == key) return catalogue;
  ADD_FAILURE() << "no group " << key;
  // Static, so the reference returned for a missing key stays valid after the call.
  static const GroupCatalogue none;
  return none;
}

// Turns a command word such as set_title into set-title, the form used inside permission
// identifiers.
std::string dashed(std::string word) {
  std::replace(word.begin(), word.end(), '_', '-');
  return word;
}

// All 108 granted commands must carry the same single grant: main window, local origin, unscoped.
// The table holds no refusals and no scopes. The listed names are spot checks across several
// groups.
TEST(PermissionTable, GrantsOnlyTheMainWindowsLocalPagesAndNothingElse) {
  const Grant expected{.window_patterns = {"main"},
                       .webview_patterns = {},
                       .origin_kind = OriginKind::local,
                       .remote_url_pattern = "",
                       .scope = std::nullopt};
  EXPECT_EQ(table().grants.size(), 108u);
  for (const auto& [name, grants] : table().grants) EXPECT_EQ(grants, std::vector<Grant>{expected}) << name;
  EXPECT_TRUE(table().refusals.empty());
  EXPECT_TRUE(table().command_scopes.empty());
  EXPECT_TRUE(table().global_scopes.empty());
  for (const char* name :
       {"plugin:notification|is_permission_granted", "plugin:window|internal_toggle_maximize",
        "plugin:app|shell_version", "plugin:resources|close"})
    EXPECT_TRUE(table().grants.contains(name)) << name;
}

// The key order is fixed: core first, then the nine core: groups alphabetically, then
// notification. core has no permissions of its own. Its default set only names the nine group
// default sets, in the order shown, which is not alphabetical.
TEST(PermissionTable, CatalogueHoldsElevenKeysInOrderAndCoreNamesTheNineShellSets) {
  std::vector<std::string> keys;
  for (const auto& entry : table().catalogue) keys.push_back(entry.first);
  EXPECT_EQ(keys, (std::vector<std::string>{"core", "core:app", "core:event", "core:image", "core:menu",
                                            "core:path", "core:resources", "core:tray", "core:webview",
                                            "core:window", "notification"}));

  const GroupCatalogue& core = group("core");
  EXPECT_TRUE(core.permissions.empty());
  EXPECT_EQ(core.default_set.permissions,
            (std::vector<std::string>{"core:path:default", "core:event:default", "core:window:default",
                                      "core:webview:default", "core:app:default", "core:image:default",
                                      "core:resources:default", "core:menu:default", "core:tray:default"}));
}

// For each group, words is its number of commands and in_default_set the size of its default set.
// Each word gives one allow and one deny permission, so a group holds twice its words. Summed:
// 15+4+5+22+8+1+12+18+78+16 = 179 words, and 179 × 2 = 358.
TEST(PermissionTable, EveryGroupHasItsWordsDefaultSetAndGrants) {
  struct Size {
    const char* key;
    const char* group;
    std::size_t words;
    std::size_t in_default_set;
  };
  const Size sizes[] = {{"core:app", "app", 15, 8},        {"core:event", "event", 4, 4},
                        {"core:image", "image", 5, 5},     {"core:menu", "menu", 22, 22},
                        {"core:path", "path", 8, 8},       {"core:resources", "resources", 1, 1},
                        {"core:tray", "tray", 12, 12},     {"core:webview", "webview", 18, 4},
                        {"core:window", "window", 78, 28}, {"notification", "notification", 16, 16}};
  std::size_t all_permissions = 0;
  for (const Size& size : sizes) {
    SCOPED_TRACE(size.key);
    const GroupCatalogue& catalogue = group(size.key);
    all_permissions += catalogue.permissions.size();
    // A failed ASSERT here returns from the whole test, since the per-permission checks would only
    // add noise.
    ASSERT_EQ(catalogue.permissions.size(), 2 * size.words);
    EXPECT_EQ(catalogue.default_set.identifier, "default");
    EXPECT_EQ(catalogue.default_set.description, "");
    EXPECT_EQ(catalogue.default_set.permissions.size(), size.in_default_set);

    // Each word gives exactly one allow- and one deny- permission, keyed by the dashed word.
    for (const auto& [id, permission] : catalogue.permissions) {
      EXPECT_EQ(id, permission.identifier);
      // An identifier without the allow- prefix is treated as a deny permission. The identifier
      // check below fails if it is neither.
      const bool allow = id.starts_with("allow-");
      const auto& words = allow ? permission.commands_allowed : permission.commands_refused;
      ASSERT_EQ(words.size(), 1u) << id;
      EXPECT_TRUE((allow ? permission.commands_refused : permission.commands_allowed).empty()) << id;
      EXPECT_EQ(id, (allow ? "allow-" : "deny-") + dashed(words[0]));
      // The opposite permission must also exist, so allow and deny always come in pairs.
      EXPECT_TRUE(catalogue.permissions.contains((allow ? "deny-" : "allow-") + dashed(words[0]))) << id;
    }

    // The grants of this group are exactly the words its default set allows.
    std::vector<std::string> granted, from_default_set;
    // Granted command names look like plugin:app|set_title: the group word, then the command word
    // in underscore form.
    const std::string prefix = std::string("plugin:") + size.group + "|";
    // Only from_default_set gets sorted, so this comparison relies on grants being iterated in
    // name order.
    for (const auto& entry : table().grants)
      if (entry.first.starts_with(prefix)) granted.push_back(entry.first);
    for (const auto& id : catalogue.default_set.permissions) {
      const auto found = catalogue.permissions.find(id);
      ASSERT_NE(found, catalogue.permissions.end()) << id;
      ASSERT_EQ(found->second.commands_allowed.size(), 1u) << id;
      // A default-set member must be an allow permission with one word. The underscore word, not
      // the dashed identifier, forms the command name.
      from_default_set.push_back(prefix + found->second.commands_allowed[0]);
    }
    std::sort(from_default_set.begin(), from_default_set.end());
    EXPECT_EQ(granted, from_default_set);
  }
  EXPECT_EQ(all_permissions, 358u);
}

// For the app, webview and window groups, each listed word has a catalogue entry outside its
// group's default set, so its command must be missing from the grants.
TEST(PermissionTable, CatalogueWordsOutsideTheDefaultSetsAreRefused) {
  const std::pair<const char*, std::vector<std::string>> not_granted[] = {
      {"app",
       {"app_hide", "app_show", "default_window_icon", "fetch_data_store_identifiers", "remove_data_store",
        "set_app_theme", "set_dock_visibility"}},
      {"webview",
       {"clear_all_browsing_data", "create_webview", "create_webview_window", "print", "reparent",
        "set_webview_auto_resize", "set_webview_background_color", "set_webview_focus",
        "set_webview_position", "set_webview_size", "set_webview_zoom", "webview_close", "webview_hide",
        "webview_show"}},
      {"window",
       {"center",
        "close",
        "create",
        "destroy",
        "hide",
        "maximize",
        "minimize",
        "request_user_attention",
        "set_always_on_bottom",
        "set_always_on_top",
        "set_background_color",
        "set_badge_count",
        "set_badge_label",
        "set_closable",
        "set_content_protected",
        "set_cursor_grab",
        "set_cursor_icon",
        "set_cursor_position",
        "set_cursor_visible",
        "set_decorations",
        "set_effects",
        "set_enabled",
        "set_focus",
        "set_focusable",
        "set_fullscreen",
        "set_icon",
        "set_ignore_cursor_events",
        "set_max_size",
        "set_maximizable",
        "set_min_size",
        "set_minimizable",
        "set_overlay_icon",
        "set_position",
        "set_progress_bar",
        "set_resizable",
        "set_shadow",
        "set_simple_fullscreen",
        "set_size",
        "set_size_constraints",
        "set_skip_taskbar",
        "set_theme",
        "set_title",
        "set_title_bar_style",
        "set_visible_on_all_workspaces",
        "show",
        "start_dragging",
        "start_resize_dragging",
        "toggle_maximize",
        "unmaximize",
        "unminimize"}},
  };
  for (const auto& [name, words] : not_granted) {
    const GroupCatalogue& catalogue = group(std::string("core:") + name);
    for (const auto& word : words) {
      // This confirms the word really is in the catalogue, so the missing grant below is not just
      // a misspelling in this list.
      EXPECT_TRUE(catalogue.permissions.contains("allow-" + dashed(word))) << name << " " << word;
      EXPECT_FALSE(table().grants.contains(std::string("plugin:") + name + "|" + word))
          << name << " " << word;
    }
  }
}

}  // namespace
}  // namespace orvane::permissions
