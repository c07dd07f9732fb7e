// The command group "path": base directories and lexical path operations with POSIX rules.
//
//   resolve_directory {directory, path?: text} → text
//     (directory: a name of base_directory_names(), or its place in that list counting from 1)
//   resolve {paths: [text]} → text      normalize {path} → text     join {paths: [text]} → text
//   dirname {path} → text               extname {path} → text       basename {path, ext?} → text
//   is_absolute {path} → boolean
#pragma once

#include <functional>
#include <string>

#include "bridge/command_group.hpp"
#include "shell/groups/base_directories.hpp"

namespace orvane::shell::groups {

class PathGroup final : public bridge::CommandGroup {
 public:
  using ReadDirectories = std::function<UserDirectories()>;
  using ReadWorkingDirectory = std::function<std::string()>;

  PathGroup(std::string identifier, ReadDirectories directories, ReadWorkingDirectory working_directory);

  std::string_view name() const override { return "path"; }
  bool handle(const bridge::Command& command, bridge::Answer answer) override;
  std::string page_script() const override;

 private:
  Result<bridge::Json> run(const bridge::Command& command) const;

  std::string identifier_;
  ReadDirectories directories_;
  ReadWorkingDirectory working_directory_;
};

// The directories of the running session, read through GLib.
UserDirectories read_user_directories();
std::string read_working_directory();

}  // namespace orvane::shell::groups
