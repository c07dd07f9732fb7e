// Reading a command's named arguments, with the error texts pages receive when one is missing
// or of the wrong kind.
#pragma once

#include <string_view>

#include "app/result.hpp"
#include "bridge/command_group.hpp"

namespace orvane::bridge {

// The argument `key` of `command`: "command <word> missing required key <key>" when absent,
// "command <word> expected a value for key <key> but the IPC call used a bytes payload" when
// the call carried raw bytes.
Result<const Json*> required_argument(const Command& command, std::string_view key);

// The same, but nothing (not an error) when the key is absent or null.
Result<const Json*> optional_argument(const Command& command, std::string_view key);

// "invalid args `<key>` for command `<word>`: <problem>"
Error invalid_argument(const Command& command, std::string_view key, std::string_view problem);

}  // namespace orvane::bridge
