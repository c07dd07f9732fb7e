// How the running copy was installed: from a Debian package, from an RPM package, or neither.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orvane::shell::groups {

// Whether dpkg's file list `list_contents` (one path per line) names `executable_path`.
bool dpkg_list_names(std::string_view list_contents, std::string_view executable_path);

// "deb" when the orvane package's dpkg file list names the running executable, "rpm" when the
// RPM database says a package owns it, otherwise nothing. Looked up once per process.
std::optional<std::string> installed_bundle_type();

}  // namespace orvane::shell::groups
