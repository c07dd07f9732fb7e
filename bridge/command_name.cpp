/*
 * Splits "plugin:<group>|<word>" at the first "|". "plugin:event|listen" gives "event" and
 * "listen". The views point into `name`.
 */
#include "bridge/command_name.hpp"

namespace orvane::bridge {

std::optional<PluginCommand> split_plugin_command(std::string_view name) {
  constexpr std::string_view prefix = "plugin:";
  if (name.substr(0, prefix.size()) != prefix) return std::nullopt;
  const std::string_view rest = name.substr(prefix.size());
  const std::size_t bar = rest.find('|');
  if (bar == std::string_view::npos) return std::nullopt;
  return PluginCommand{rest.substr(0, bar), rest.substr(bar + 1)};
}

}  // namespace orvane::bridge
