/*
 * Resolves a page's base-directory name to a path by a linear scan of one static name table. The
 * table's order is also the order base_directory_names reports. Each entry maps UserDirectories
 * and the application identifier to an optional path.
 */
#include "shell/groups/base_directories.hpp"

#include <functional>

#include "shell/groups/posix_path.hpp"

namespace orvane::shell::groups {

namespace {

using Lookup =
    std::function<std::optional<std::string>(const UserDirectories&, const std::string& identifier)>;

// Turns an unconfigured (empty) directory into no path.
std::optional<std::string> set(const std::string& path) {
  return path.empty() ? std::nullopt : std::optional<std::string>(path);
}

// Yields no path when base is unset. Otherwise it joins base and the parts; for example, appLog
// passes data, the identifier and "logs".
std::optional<std::string> under(const std::string& base, std::initializer_list<std::string_view> parts) {
  if (base.empty()) return std::nullopt;
  std::vector<std::string> all{base};
  for (auto part : parts) all.emplace_back(part);
  return posix_path::join(all);
}

const std::vector<std::pair<std::string_view, Lookup>>& table() {
  using D = UserDirectories;
  using I = const std::string&;
  // localData and appLocalData resolve to the same folders as data and appData. The resource
  // entry's empty lookup is never reached, because resolve_base_directory rejects that name first.
  static const std::vector<std::pair<std::string_view, Lookup>> entries = {
      {"audio", [](const D& d, I) { return d.music; }},
      {"cache", [](const D& d, I) { return set(d.cache); }},
      {"config", [](const D& d, I) { return set(d.config); }},
      {"data", [](const D& d, I) { return set(d.data); }},
      {"localData", [](const D& d, I) { return set(d.data); }},
      {"document", [](const D& d, I) { return d.documents; }},
      {"download", [](const D& d, I) { return d.downloads; }},
      {"picture", [](const D& d, I) { return d.pictures; }},
      {"public", [](const D& d, I) { return d.public_share; }},
      {"video", [](const D& d, I) { return d.videos; }},
      {"resource", [](const D&, I) { return std::optional<std::string>(); }},
      {"temp", [](const D& d, I) { return set(d.temp); }},
      {"appConfig", [](const D& d, I id) { return under(d.config, {id}); }},
      {"appData", [](const D& d, I id) { return under(d.data, {id}); }},
      {"appLocalData", [](const D& d, I id) { return under(d.data, {id}); }},
      {"appCache", [](const D& d, I id) { return under(d.cache, {id}); }},
      {"appLog",
       [](const D& d, I id) {
         return under(d.data, {id, "logs"});
       }},
      {"desktop", [](const D& d, I) { return d.desktop; }},
      // Per-user executables, where the XDG base directory rules put them.
      {"executable",
       [](const D& d, I) {
         return under(d.home, {".local", "bin"});
       }},
      {"font", [](const D& d, I) { return under(d.data, {"fonts"}); }},
      {"home", [](const D& d, I) { return set(d.home); }},
      {"runtime", [](const D& d, I) { return d.runtime; }},
      {"template", [](const D& d, I) { return d.templates; }},
  };
  return entries;
}

}  // namespace

// Built once from the table. The views point at the table's static literals, so they stay valid
// for the whole process.
const std::vector<std::string_view>& base_directory_names() {
  static const std::vector<std::string_view> names = [] {
    std::vector<std::string_view> result;
    for (const auto& [name, lookup] : table()) result.push_back(name);
    return result;
  }();
  return names;
}

Result<std::string> resolve_base_directory(std::string_view name, const UserDirectories& directories,
                                           std::string_view identifier) {
  for (const auto& [known, lookup] : table()) {
    if (known != name) continue;
    // Checked before the lookup so "resource" gets its own message instead of the generic not-set
    // error.
    if (name == "resource")
      return make_error(
          "the `resource` directory does not exist on Linux: orvane carries its resources inside "
          "its executable");
    auto path = lookup(directories, std::string(identifier));
    // The user-dirs entries are optional strings that may still hold an empty path, so an absent
    // value and an empty one both count as not set.
    if (!path || path->empty())
      return make_error("the `" + std::string(name) + "` directory is not set on this system");
    return std::move(*path);
  }
  // Reached only when no table name matches exactly, which includes names that differ only in
  // case.
  return make_error("unknown base directory `" + std::string(name) + "`");
}

}  // namespace orvane::shell::groups
