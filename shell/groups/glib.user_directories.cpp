// The session's directories as GLib reads them (environment, then user-dirs.dirs).
#include <glib.h>

#include <cstdlib>

#include "shell/groups/path_group.hpp"

namespace orvane::shell::groups {

namespace {

std::optional<std::string> special(GUserDirectory which) {
  const char* path = g_get_user_special_dir(which);
  if (!path || !*path) return std::nullopt;
  return std::string(path);
}

}  // namespace

UserDirectories read_user_directories() {
  UserDirectories directories;
  directories.home = g_get_home_dir();
  directories.data = g_get_user_data_dir();
  directories.config = g_get_user_config_dir();
  directories.cache = g_get_user_cache_dir();
  directories.temp = g_get_tmp_dir();
  // g_get_user_runtime_dir() quietly falls back to the cache directory, which is not a runtime
  // directory (it survives logout and is not private to the session): only the real one counts.
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR");
      runtime && *runtime && g_path_is_absolute(runtime))
    directories.runtime = runtime;
  directories.desktop = special(G_USER_DIRECTORY_DESKTOP);
  directories.documents = special(G_USER_DIRECTORY_DOCUMENTS);
  directories.downloads = special(G_USER_DIRECTORY_DOWNLOAD);
  directories.music = special(G_USER_DIRECTORY_MUSIC);
  directories.pictures = special(G_USER_DIRECTORY_PICTURES);
  directories.public_share = special(G_USER_DIRECTORY_PUBLIC_SHARE);
  directories.templates = special(G_USER_DIRECTORY_TEMPLATES);
  directories.videos = special(G_USER_DIRECTORY_VIDEOS);
  return directories;
}

std::string read_working_directory() {
  gchar* current = g_get_current_dir();
  std::string result = current ? current : "/";
  g_free(current);
  return result;
}

}  // namespace orvane::shell::groups
