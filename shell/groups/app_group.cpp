/*
 * Answers the "app" commands. Fixed facts come straight from AppFacts. Listener registrations are
 * kept in a table keyed by web view label and guarded by one mutex, and each web view's set is
 * reset whenever its page id changes.
 */
#include "shell/groups/app_group.hpp"

#include <limits>

#include "bridge/arguments.hpp"
#include "bridge/channels.hpp"
#include "shell/groups/command_arguments.hpp"

namespace orvane::shell::groups {

bool AppGroup::handle(const bridge::Command& command, bridge::Answer answer) {
  const std::string& word = command.word;
  // Every recognised word overwrites this value. Unrecognised words return false without
  // answering, so another group may take the command.
  Result<bridge::Json> result = bridge::Json(nullptr);
  if (word == "version") {
    result = bridge::Json(facts_.version);
  } else if (word == "name") {
    result = bridge::Json(facts_.name);
  } else if (word == "identifier") {
    result = bridge::Json(facts_.identifier);
  } else if (word == "shell_version") {
    result = bridge::Json(facts_.shell_version);
  } else if (word == "bundle_type") {
    // An unset probe and a probe that finds nothing both answer null.
    const auto type = facts_.bundle_type ? facts_.bundle_type() : std::nullopt;
    result = type ? bridge::Json(*type) : bridge::Json(nullptr);
  } else if (word == "supports_multiple_windows") {
    result = bridge::Json(true);
  } else if (word == "register_listener") {
    result = register_listener(command);
  } else if (word == "remove_listener") {
    result = remove_listener(command);
  } else {
    return false;
  }
  answer.finish(std::move(result));
  return true;
}

Result<bridge::Json> AppGroup::register_listener(const bridge::Command& command) {
  const CommandArguments arguments(command);
  auto event = arguments.text("event");
  if (!event) return event.error();
  auto handler = bridge::required_argument(command, "handler");
  if (!handler) return handler.error();
  auto channel = bridge::parse_channel_argument(*handler.value());
  if (!channel) return channel.error();

  std::lock_guard guard(lock_);
  auto& page = listeners_[command.caller.webview_label];
  // A page id that differs from the stored one replaces the whole entry, dropping the
  // registrations made under the earlier id. Registering the same event and channel twice keeps
  // one entry, since entries is a set.
  if (page.page_id != command.caller.page_id) page = PageListeners{command.caller.page_id, {}};
  page.entries.emplace(event.value(), channel.value());
  return bridge::Json(nullptr);
}

Result<bridge::Json> AppGroup::remove_listener(const bridge::Command& command) {
  const CommandArguments arguments(command);
  auto event = arguments.text("event");
  if (!event) return event.error();
  // Bounding the count at the uint32 maximum keeps the later cast from truncating.
  auto channel = arguments.count("channelId", std::numeric_limits<std::uint32_t>::max());
  if (!channel) return channel.error();

  std::lock_guard guard(lock_);
  auto page = listeners_.find(command.caller.webview_label);
  // Removal fails when the web view has no table, when its table belongs to an earlier page id, or
  // when the pair is absent. For example, removing "focus" on channel 7 then answers "no listener
  // for `focus` on channel 7".
  const bool removed =
      page != listeners_.end() && page->second.page_id == command.caller.page_id &&
      page->second.entries.erase({event.value(), static_cast<std::uint32_t>(channel.value())}) > 0;
  if (!removed)
    return make_error("no listener for `" + event.value() + "` on channel " +
                      std::to_string(channel.value()));
  return bridge::Json(nullptr);
}

}  // namespace orvane::shell::groups
