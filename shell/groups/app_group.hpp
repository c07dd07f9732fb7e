// The command group "app": who the application is and how it was installed.
//
//   version → "0.1.0"        name → "orvane"           identifier → the application identifier
//   shell_version → "orvane-shell 0.1.0 (GTK a.b.c, WebKitGTK x.y.z)"
//   bundle_type → "deb" | "rpm" | null                supports_multiple_windows → true
//   register_listener {event, handler: "__CHANNEL__:<id>"} → null
//   remove_listener {event, channelId} → null
// The application emits none of its own events on Linux; registrations are kept per document so
// that removing one is answered truthfully.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "bridge/command_group.hpp"

namespace orvane::shell::groups {

struct AppFacts {
  std::string version;
  std::string name;
  std::string identifier;
  std::string shell_version;
  std::function<std::optional<std::string>()> bundle_type;
};

class AppGroup final : public bridge::CommandGroup {
 public:
  explicit AppGroup(AppFacts facts) : facts_(std::move(facts)) {}

  std::string_view name() const override { return "app"; }
  bool handle(const bridge::Command& command, bridge::Answer answer) override;

 private:
  Result<bridge::Json> register_listener(const bridge::Command& command);
  Result<bridge::Json> remove_listener(const bridge::Command& command);

  struct PageListeners {
    std::uint64_t page_id = 0;
    std::set<std::pair<std::string, std::uint32_t>> entries;  // (event, channel id)
  };

  AppFacts facts_;
  std::mutex lock_;
  std::map<std::string, PageListeners> listeners_;  // by web view label
};

}  // namespace orvane::shell::groups
