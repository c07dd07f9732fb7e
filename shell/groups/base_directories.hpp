// The base directories a page can name, mapped onto the XDG directories and the application's
// own folders under its identifier.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/result.hpp"

namespace orvane::shell::groups {

// Where the user's directories are on this system; a directory that is not configured is empty.
struct UserDirectories {
  std::string home;
  std::string data;    // $XDG_DATA_HOME
  std::string config;  // $XDG_CONFIG_HOME
  std::string cache;   // $XDG_CACHE_HOME
  std::string temp;
  std::optional<std::string> runtime;  // $XDG_RUNTIME_DIR: only when the session provides one
  // The user-dirs.dirs entries; nothing when the entry is not set.
  std::optional<std::string> desktop, documents, downloads, music, pictures, public_share, templates, videos;
};

// The names pages use, in the order the page API lists them.
const std::vector<std::string_view>& base_directory_names();

// The absolute path of the named directory. Fails for an unknown name, for a directory this
// system does not configure, and for "resource" (the application carries its resources inside
// its executable, so there is no folder to name).
Result<std::string> resolve_base_directory(std::string_view name, const UserDirectories& directories,
                                           std::string_view identifier);

}  // namespace orvane::shell::groups
