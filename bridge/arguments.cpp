/*
 * Both public readers share one lookup over the command's JSON arguments, and only the required
 * flag decides whether absence is an error. A bytes payload is refused even for an optional key,
 * and invalid_argument only formats the error text.
 */
#include "bridge/arguments.hpp"

#include <string>

namespace orvane::bridge {

namespace {

Result<const Json*> lookup(const Command& command, std::string_view key, bool required) {
  const auto* object = std::get_if<Json>(&command.arguments);
  if (!object) {
    return make_error("command " + command.word + " expected a value for key " + std::string(key) +
                      " but the IPC call used a bytes payload");
  }
  // Arguments that are not a JSON object, such as an array, are treated as lacking every key.
  if (object->is_object()) {
    const auto found = object->find(key);
    // A key present with null counts as absent for an optional lookup, but a required lookup hands
    // the null back as a value.
    if (found != object->end() && !(found->is_null() && !required)) return &*found;
  }
  if (!required) return static_cast<const Json*>(nullptr);
  return make_error("command " + command.word + " missing required key " + std::string(key));
}

}  // namespace

Result<const Json*> required_argument(const Command& command, std::string_view key) {
  return lookup(command, key, true);
}

Result<const Json*> optional_argument(const Command& command, std::string_view key) {
  return lookup(command, key, false);
}

Error invalid_argument(const Command& command, std::string_view key, std::string_view problem) {
  return make_error("invalid args `" + std::string(key) + "` for command `" + command.word +
                    "`: " + std::string(problem));
}

}  // namespace orvane::bridge
