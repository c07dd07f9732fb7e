// The compiled-in record the shell starts from. Built once at start-up, read-only afterwards.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/permissions/permission_table.hpp"
#include "app/result.hpp"
#include "assets/asset_source.hpp"

namespace orvane {

// Holds the parsed version. text() writes "major.minor.patch" and appends "-pre" and "+build" only
// when those strings are non-empty, so printing a version that parsed gives back the same text.
struct SemanticVersion {
  std::uint64_t major = 0, minor = 0, patch = 0;
  std::string pre_release;
  std::string build_metadata;
  std::string text() const;
};

// Parses "MAJOR.MINOR.PATCH[-pre][+build]"; nothing for anything else.
std::optional<SemanticVersion> parse_semantic_version(std::string_view text);

// One window's settings. The std::optional fields mean no value was given, and the plain fields
// fall back to the defaults written here, such as 800 × 600.
struct WindowDefinition {
  std::string label;
  std::string url;
  std::string title;
  double width = 800, height = 600;
  std::optional<double> min_width, min_height, max_width, max_height, x, y;
  bool center = false;
  bool create = true;
  bool resizable = true, maximizable = true, minimizable = true, closable = true;
  bool visible = true, focus = true, focusable = true, decorations = true, shadow = true;
  bool fullscreen = false, maximized = false, transparent = false;
  bool always_on_top = false, always_on_bottom = false, visible_on_all_workspaces = false;
  bool content_protected = false, skip_taskbar = false;
  std::string title_bar_style = "visible";
  bool hidden_title = false;
  bool accept_first_mouse = false;
  std::optional<std::string> theme;
  bool drag_drop_enabled = true;
  bool incognito = false;
  bool zoom_hotkeys_enabled = false;
  bool javascript_disabled = false;
  bool allow_link_preview = true;
  bool use_https_scheme = false;
  std::optional<bool> devtools;
  std::optional<std::string> user_agent, proxy_url, data_directory;
  bool browser_extensions_enabled = false;
  bool general_autofill_enabled = true;
};

struct Identity {
  std::string product_name;
  std::string version;
  std::string identifier;
};

// Filled by build_app_definition, which sets both name and build_package_name from the product
// name.
struct PackageInfo {
  std::string name;
  SemanticVersion version;
  std::string description;
  std::string authors;
  std::string build_package_name;
};

struct AppSettings {
  std::vector<WindowDefinition> windows;
  bool global_page_api = false;
  bool private_window_server_features = false;
  bool tray_icon = false;
  bool linux_application_id_switch = false;
};

struct SecuritySettings {
  std::optional<std::string> content_security_policy;
  std::optional<std::string> dev_content_security_policy;
  bool freeze_prototype = false;
  bool dangerous_disable_policy_rewriting = false;
  bool local_file_protocol = false;
  std::vector<std::string> local_file_allowed_paths;
  std::string page_message_pattern;  // "brownfield": pages talk to the shell directly
};

struct BuildSettings {
  std::string frontend_folder;
  std::optional<std::string> dev_server_url;
  bool remove_unused_commands = false;
};

struct PackagingSettings {
  bool active = false;
  std::vector<std::string> icons;
  std::string macos_minimum_system_version;
  std::string ios_minimum_system_version;
  int android_min_sdk = 0;
  std::string rpm_release;
};

// 32 × 32 RGBA pixels, rows top to bottom, straight alpha; lent without copying.
struct IconImage {
  // A view into storage kept by the provider, never a copy; for the default icon that is 32 × 32 ×
  // 4 = 4096 bytes.
  std::span<const std::uint8_t> rgba;
  unsigned width = 0, height = 0;
};
// Returns a view of a table painted at compile time, so every call yields the same pixels.
IconImage default_window_icon();

// Everything written down in app/definition.json, turned into code at build time.
struct AppConfig {
  Identity identity;
  std::string package_version_text;
  std::string package_description;
  std::string package_authors;
  AppSettings app;
  SecuritySettings security;
  BuildSettings build;
  PackagingSettings packaging;
};
// Returns the settings written into code at build time; build_app_definition calls it once per
// build.
AppConfig generated_app_config();

// Owns its asset source and permission judge through unique_ptr, so it can be moved but not
// copied.
struct AppDefinition {
  AppConfig config;
  PackageInfo package;
  IconImage default_icon;
  std::unique_ptr<assets::AssetSource> assets;
  // Copied from config.security.page_message_pattern when the definition is built.
  std::string page_message_pattern;
  // Views, not copies, of the bridge page API script and the notification module script, in that
  // order.
  std::array<std::string_view, 2> global_page_api_scripts;
  std::unique_ptr<permissions::PermissionJudge> permissions;
};

// The build operation: takes the asset table, returns the complete definition, or an error
// (only when the compiled-in version text does not parse).
Result<AppDefinition> build_app_definition(std::unique_ptr<assets::AssetSource> assets);

}  // namespace orvane
