// Command names: "plugin:" + group + "|" + word, or a plain name without that form.
#pragma once

#include <optional>
#include <string_view>

namespace orvane::bridge {

struct PluginCommand {
  std::string_view group;
  std::string_view word;
};

// The group and word of a plugin-form name; nothing for a name without "plugin:" and a "|".
std::optional<PluginCommand> split_plugin_command(std::string_view name);

}  // namespace orvane::bridge
