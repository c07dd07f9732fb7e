/*
 * Detects once per process whether the running executable was installed by a deb or an rpm
 * package. It checks the dpkg file list first, then asks rpm whether it owns the file.
 */
#include "shell/groups/bundle_type.hpp"

#include <glib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace orvane::shell::groups {

namespace {

constexpr const char* dpkg_list_path = "/var/lib/dpkg/info/orvane.list";

// An unreadable link gives an empty path, which installed_bundle_type treats as no bundle.
std::string executable_path() {
  std::error_code failure;
  auto path = std::filesystem::read_symlink("/proc/self/exe", failure);
  return failure ? std::string() : path.string();
}

bool installed_by_dpkg(const std::string& executable) {
  std::ifstream list(dpkg_list_path);
  if (!list) return false;
  std::ostringstream contents;
  contents << list.rdbuf();
  return dpkg_list_names(contents.str(), executable);
}

// A zero exit status from rpm's file query counts as owned. A missing rpm program, a failed spawn
// or any other status counts as not owned.
bool owned_by_rpm(const std::string& executable) {
  gchar* rpm = g_find_program_in_path("rpm");
  if (!rpm) return false;
  const gchar* argv[] = {rpm, "--query", "--file", "--quiet", executable.c_str(), nullptr};
  gint status = 0;
  const gboolean ran =
      g_spawn_sync(nullptr, const_cast<gchar**>(argv), nullptr,
                   static_cast<GSpawnFlags>(G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL), nullptr,
                   nullptr, nullptr, nullptr, &status, nullptr);
  g_free(rpm);
  return ran && g_spawn_check_wait_status(status, nullptr);
}

}  // namespace

bool dpkg_list_names(std::string_view list_contents, std::string_view executable_path) {
  // An empty path is refused first, since it would otherwise match the first blank line in the
  // list.
  if (executable_path.empty()) return false;
  while (!list_contents.empty()) {
    const std::size_t end = list_contents.find('\n');
    std::string_view line = list_contents.substr(0, end);
    // Lines are compared exactly after dropping a trailing carriage return, so a list written with
    // CRLF line endings still matches.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line == executable_path) return true;
    if (end == std::string_view::npos) break;
    list_contents.remove_prefix(end + 1);
  }
  return false;
}

std::optional<std::string> installed_bundle_type() {
  static const std::optional<std::string> found = []() -> std::optional<std::string> {
    const std::string executable = executable_path();
    if (executable.empty()) return std::nullopt;
    if (installed_by_dpkg(executable)) return "deb";
    if (owned_by_rpm(executable)) return "rpm";
    return std::nullopt;
  }();
  return found;
}

}  // namespace orvane::shell::groups
