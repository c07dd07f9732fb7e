/*
 * Serves the "path" command group: handle accepts only its eight command words and passes each one
 * to run. run reads the command's arguments, calls the matching posix_path operation and answers
 * with a JSON string or boolean. The two callables given to the constructor are called on each
 * command that needs them, so resolve_directory sees the session's directories and resolve sees
 * the working directory as they are at that moment. A base directory may arrive by name or by
 * number, and a number is turned into a name before resolve_base_directory receives it with
 * identifier_.
 */
#include "shell/groups/path_group.hpp"

#include <algorithm>
#include <string_view>

#include "bridge/arguments.hpp"
#include "bridge/page_scripts.hpp"
#include "shell/groups/command_arguments.hpp"
#include "shell/groups/posix_path.hpp"

namespace orvane::shell::groups {

PathGroup::PathGroup(std::string identifier, ReadDirectories directories,
                     ReadWorkingDirectory working_directory)
    : identifier_(std::move(identifier)),
      directories_(std::move(directories)),
      working_directory_(std::move(working_directory)) {}

std::string PathGroup::page_script() const { return std::string(bridge::path_page_script()); }

namespace {

// A base directory by name ("appData") or by its number in the page API's list (1 = "audio").
Result<std::string> base_directory_argument(const bridge::Command& command) {
  const auto& names = base_directory_names();
  auto value = bridge::required_argument(command, "directory");
  if (!value) return value.error();
  // A string is returned as given, without being compared to names.
  if (value.value()->is_string()) return value.value()->get<std::string>();
  auto number = CommandArguments(command).count("directory", names.size());
  // Numbers count from 1, so 0 is refused and the list index is one less: 1 gives names[0].
  if (!number || number.value() == 0)
    return bridge::invalid_argument(
        command, "directory",
        "expected a base directory name or a number from 1 to " + std::to_string(names.size()));
  return std::string(names[number.value() - 1]);
}

}  // namespace

bool PathGroup::handle(const bridge::Command& command, bridge::Answer answer) {
  static constexpr std::string_view words[] = {"resolve_directory", "resolve", "normalize", "join",
                                               "dirname",           "extname", "basename",  "is_absolute"};
  // Any other word returns false and leaves the answer untouched.
  if (std::find(std::begin(words), std::end(words), command.word) == std::end(words)) return false;
  answer.finish(run(command));
  return true;
}

Result<bridge::Json> PathGroup::run(const bridge::Command& command) const {
  const CommandArguments arguments(command);
  const std::string& word = command.word;

  // The optional path is read before the base directory is resolved, so a bad path argument fails
  // without reading the directories. An absent or empty path answers the base directory itself.
  if (word == "resolve_directory") {
    auto directory = base_directory_argument(command);
    if (!directory) return directory.error();
    auto path = arguments.optional_text("path");
    if (!path) return path.error();
    auto base = resolve_base_directory(directory.value(), directories_(), identifier_);
    if (!base) return base.error();
    if (!path.value() || path.value()->empty()) return bridge::Json(base.value());
    return bridge::Json(posix_path::join({base.value(), *path.value()}));
  }
  if (word == "resolve" || word == "join") {
    auto paths = arguments.texts("paths");
    if (!paths) return paths.error();
    if (word == "join") return bridge::Json(posix_path::join(paths.value()));
    return bridge::Json(posix_path::resolve(paths.value(), working_directory_()));
  }

  auto path = arguments.text("path");
  if (!path) return path.error();
  if (word == "normalize") return bridge::Json(posix_path::normalize(path.value()));
  if (word == "dirname") return bridge::Json(posix_path::dirname(path.value()));
  if (word == "extname") return bridge::Json(posix_path::extname(path.value()));
  if (word == "is_absolute") return bridge::Json(posix_path::is_absolute(path.value()));
  // Only basename is left here, because handle passes no other word. A missing ext strips nothing.
  auto suffix = arguments.optional_text("ext");
  if (!suffix) return suffix.error();
  return bridge::Json(posix_path::basename(path.value(), suffix.value().value_or("")));
}

}  // namespace orvane::shell::groups
