/*
 * Builds the shell's built-in command groups from the shell's definition and appends them to the
 * list in a fixed order. The image and resources groups share one resource table. The image group
 * also gets a per-call hook, which hands the shell, the calling web view's label and that table to
 * watch_document_changes.
 */
#include "shell/builtin_groups.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "shell/groups/app_group.hpp"
#include "shell/groups/bundle_type.hpp"
#include "shell/groups/gtk.image_decoder.hpp"
#include "shell/groups/gtk.window_group.hpp"
#include "shell/groups/image_group.hpp"
#include "shell/groups/path_group.hpp"
#include "shell/groups/unbuilt_group.hpp"
#include "shell/groups/wkg.resource_watch.hpp"
#include "shell/groups/wkg.webview_group.hpp"
#include "shell/shell.hpp"

namespace orvane::shell {

namespace {

// Reports the GTK and WebKitGTK versions loaded at run time. For example, version "0.1.0" with GTK
// 3.24.38 and WebKitGTK 2.42.1 gives "orvane-shell 0.1.0 (GTK 3.24.38, WebKitGTK 2.42.1)".
std::string shell_version_text(const std::string& version) {
  const auto triple = [](unsigned major, unsigned minor, unsigned micro) {
    return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(micro);
  };
  return "orvane-shell " + version + " (GTK " +
         triple(gtk_get_major_version(), gtk_get_minor_version(), gtk_get_micro_version()) + ", WebKitGTK " +
         triple(webkit_get_major_version(), webkit_get_minor_version(), webkit_get_micro_version()) + ")";
}

}  // namespace

void append_builtin_groups(std::vector<std::unique_ptr<bridge::CommandGroup>>& groups, Shell& shell) {
  const AppDefinition& definition = shell.definition();
  const Identity& identity = definition.config.identity;
  // The image group, the resources group and the watch hook each hold a reference to this table,
  // so all three work on the same entries.
  auto resources = std::make_shared<groups::ResourceTable>();

  groups.push_back(std::make_unique<groups::AppGroup>(
      groups::AppFacts{identity.version, definition.package.name, identity.identifier,
                       shell_version_text(identity.version), groups::installed_bundle_type}));
  groups.push_back(std::make_unique<groups::ImageGroup>(
      resources, groups::gdk_pixbuf_image_decoder(), [&shell, resources](const bridge::CallContext& caller) {
        groups::watch_document_changes(shell, caller.webview_label, resources);
      }));
  groups.push_back(std::make_unique<groups::UnbuiltGroup>("menu"));
  groups.push_back(std::make_unique<groups::PathGroup>(identity.identifier, groups::read_user_directories,
                                                       groups::read_working_directory));
  groups.push_back(std::make_unique<groups::ResourcesGroup>(resources));
  groups.push_back(std::make_unique<groups::UnbuiltGroup>("tray"));
  groups.push_back(std::make_unique<groups::WebviewGroup>(shell));
  groups.push_back(std::make_unique<groups::WindowGroup>(shell));
}

}  // namespace orvane::shell
