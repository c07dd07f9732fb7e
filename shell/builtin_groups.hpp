// The shell's own command groups, registered after the ones start-up registered.
#pragma once

#include <memory>
#include <vector>

#include "bridge/command_group.hpp"

namespace orvane::shell {

class Shell;

void append_builtin_groups(std::vector<std::unique_ptr<bridge::CommandGroup>>& groups, Shell& shell);

}  // namespace orvane::shell
