// A group whose commands are not built yet ("menu" and "tray"): it is registered so that the
// bridge routes to it, and every command answers "Command <word> not found".
#pragma once

#include <string>

#include "bridge/command_group.hpp"

namespace orvane::shell::groups {

class UnbuiltGroup final : public bridge::CommandGroup {
 public:
  explicit UnbuiltGroup(std::string name) : name_(std::move(name)) {}

  std::string_view name() const override { return name_; }
  bool handle(const bridge::Command&, bridge::Answer) override { return false; }

 private:
  std::string name_;
};

}  // namespace orvane::shell::groups
