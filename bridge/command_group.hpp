// What the page bridge knows about a command group: a name, a handler, a page script,
// a setup step and an exit notice. The notification service and every shell group implement it.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/permissions/permission_table.hpp"
#include "app/result.hpp"
#include "bridge/channel.hpp"

namespace orvane {
struct AppDefinition;
}

namespace orvane::bridge {

using Json = nlohmann::json;
using Bytes = std::vector<std::uint8_t>;

// A command's arguments: a JSON object, or raw bytes when the page sent binary data.
using Payload = std::variant<Json, Bytes>;

// The calling page, as the bridge established it.
struct CallContext {
  std::string window_label;
  std::string webview_label;
  permissions::PageOrigin origin;
  std::uint64_t page_id = 0;  // the document that made the call; changes with every navigation
};

// One answer to one call. Success carries JSON or raw bytes; failure carries a JSON error value
// (usually a string, which pages receive as the rejection value).
struct Reply {
  bool success = true;
  std::variant<Json, Bytes> body;
};

// A handle the group answers through, exactly once, from any thread. Copies share one state:
// the first answer is delivered (on the main thread, by the channel the call came on), later
// ones are dropped.
class Answer {
 public:
  using Deliver = std::function<void(Reply)>;
  explicit Answer(Deliver deliver);

  void resolve(Json value) const;
  void resolve_bytes(Bytes value) const;
  void reject(Json error) const;
  // Resolves with the value, or rejects with the error's message.
  void finish(Result<Json> result) const;
  bool answered() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

struct Command {
  std::string word;  // the part after "plugin:<group>|"
  Payload arguments;
  std::vector<permissions::Grant> grants;  // the grants that admitted the call
  CallContext caller;
  // The call's extra header fields (options.headers), names in lower case; never the key.
  std::map<std::string, std::string> headers;
  // Opens a channel back to the calling page from a "__CHANNEL__:<id>" argument.
  ChannelOpener open_channel;
};

// What a group's setup step may use: the finished definition and a few shell services.
struct SetupContext {
  const AppDefinition& definition;
  // Brings the application's main window to the front (main thread only).
  std::function<void()> present_main_window;
};

class CommandGroup {
 public:
  virtual ~CommandGroup() = default;

  virtual std::string_view name() const = 0;

  // Runs on a background pool worker. Returns false when `command.word` is none of this
  // group's commands; the bridge then rejects the call with "Command <word> not found".
  // A group that must touch the UI posts that work to the main thread and answers from there.
  virtual bool handle(const Command& command, Answer answer) = 0;

  // Script run in every page at document start (wrapped by the bridge in a function).
  virtual std::string page_script() const { return {}; }

  // Run once while the shell is built, on the main thread; a failure ends start-up.
  virtual Result<void> setup(const SetupContext& /*context*/) { return {}; }

  // The application is exiting (main thread).
  virtual void on_exit() {}
};

}  // namespace orvane::bridge
