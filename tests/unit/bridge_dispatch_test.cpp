// The order of the checks a call passes (key, origin, permission table, routing) and the texts
// pages get, over the application's real permission table.
#include <string>

#include <gtest/gtest.h>

#include "bridge/dispatch.hpp"
#include "bridge/protocol.hpp"

namespace orvane::bridge {
namespace {

// A group that only reports its name and claims no command, so the tests can see which group a
// call is routed to without running anything.
class NamedGroup final : public CommandGroup {
 public:
  explicit NamedGroup(std::string name) : name_(std::move(name)) {}
  std::string_view name() const override { return name_; }
  bool handle(const Command&, Answer) override { return false; }

 private:
  std::string name_;
};

// The key the dispatcher expects is 20 characters long. local is the application's own origin, and
// remote is a loopback HTTP origin the tests use as foreign.
constexpr std::string_view key = "0123456789abcdefghij";
constexpr std::string_view local = "orvane://localhost";
constexpr std::string_view remote = "http://127.0.0.1:8080";

class BridgeDispatch : public ::testing::Test {
 protected:
  // The judge is built from the application's real permission table, so the refusals below follow
  // what that table grants to window "main".
  BridgeDispatch()
      : judge_(permissions::build_command_permission_table()),
        dispatcher_(std::string(key), &judge_, std::string(local), groups()) {}

  // Registers only these four groups. "tray" is left out, which the "granted, group missing"
  // refusal case relies on.
  static std::map<std::string, std::shared_ptr<CommandGroup>, std::less<>> groups() {
    std::map<std::string, std::shared_ptr<CommandGroup>, std::less<>> by_name;
    for (const char* name : {"notification", "event", "window", "__ORVANE_CHANNEL__"})
      by_name.emplace(name, std::make_shared<NamedGroup>(name));
    return by_name;
  }

  // Every request carries callback id 1, error id 2, payload {"a":1} and one extra header, so the
  // routed test can check that each of them reaches the group.
  static BridgeRequest request(std::string command, std::string_view with_key = key) {
    BridgeRequest request;
    request.command = std::move(command);
    request.key = std::string(with_key);
    request.callback_id = 1;
    request.error_id = 2;
    request.payload = Json{{"a", 1}};
    request.headers = {{"x-extra", "1"}};
    return request;
  }

  // Unless told otherwise, the call comes from the local origin with window and webview both
  // labelled by window, and from page id 42.
  Decision decide(const BridgeRequest& call, OriginEvidence origin = HeaderOrigin{std::string(local)},
                  std::string window = "main") {
    return dispatcher_.decide(call, CallerPlace{window, window, 42}, origin);
  }

  // Returns the refusal text, or a text no case expects, so that a Dropped or Routed decision
  // shows up as a readable mismatch.
  static std::string refusal(const Decision& decision) {
    const auto* refused = std::get_if<Refused>(&decision);
    return refused ? refused->error.get<std::string>() : "(not refused)";
  }

  permissions::PermissionJudge judge_;
  Dispatcher dispatcher_;
};

// The wrong keys are empty, one differing only in the case of its last letter, and one a character
// too long. Each call also has a null origin and a fault. The call must still be Dropped, and
// exactly one stderr line is written that contains neither the expected key nor the wrong one.
TEST_F(BridgeDispatch, WrongKeyIsDroppedWithOneLineThatNamesNeitherKey) {
  for (std::string_view wrong : {"", "0123456789abcdefghiJ", "0123456789abcdefghij0"}) {
    ::testing::internal::CaptureStderr();
    // A wrong key wins over every other fault of the call.
    BridgeRequest call = request("plugin:window|set_title", wrong);
    call.fault = "broken";
    const Decision decision = decide(call, HeaderOrigin{"null"});
    const std::string written = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(std::holds_alternative<Dropped>(decision));
    EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 1) << written;
    EXPECT_EQ(written.find(key), std::string::npos);
    // An empty string is found in any text at position 0, so that check is skipped for it.
    if (!wrong.empty()) {
      EXPECT_EQ(written.find(wrong), std::string::npos);
    }
  }
}

// Each case fails at a different step. An opaque origin fails before the table is consulted. The
// table then refuses the remote origin, the other window, ungranted commands and unknown groups. A
// missing group is named only after the table grants the command, and a name without the
// plugin:group|word shape is "not found".
TEST_F(BridgeDispatch, RefusalTextsInTheirOrder) {
  struct Case {
    const char* name;
    std::string command;
    OriginEvidence origin;
    std::string window;
    std::string text;
  };
  const Case cases[] = {
      {"opaque origin", "plugin:event|listen", HeaderOrigin{"null"}, "main",
       "Origin header is not a valid URL"},
      {"remote page, granted command", "plugin:notification|notify", HeaderOrigin{std::string(remote)},
       "main", "Command plugin:notification|notify not allowed by ACL"},
      {"other window", "plugin:event|listen", HeaderOrigin{std::string(local)}, "other",
       "Command plugin:event|listen not allowed by ACL"},
      {"not granted", "plugin:window|set_title", HeaderOrigin{std::string(local)}, "main",
       "Command plugin:window|set_title not allowed by ACL"},
      // A group that is not registered is only named when the table grants the command.
      {"granted, group missing", "plugin:tray|new", HeaderOrigin{std::string(local)}, "main",
       "plugin tray not found"},
      {"unknown group", "plugin:nothing|new", HeaderOrigin{std::string(local)}, "main",
       "Command plugin:nothing|new not allowed by ACL"},
      {"plain name", "greet", HeaderOrigin{std::string(local)}, "main", "Command greet not found"},
      {"no bar", "plugin:event", HeaderOrigin{std::string(local)}, "main", "Command plugin:event not found"},
      // The relay reports a frame: whatever its URL says, it is not the window's own page.
      {"local frame", "plugin:event|listen", ReportedOrigin{"orvane://localhost/index.html", false}, "main",
       "Command plugin:event|listen not allowed by ACL"},
      {"remote top frame", "plugin:event|listen", ReportedOrigin{"http://127.0.0.1:1/", true}, "main",
       "Command plugin:event|listen not allowed by ACL"},
  };
  // Each case sends the same valid-key request and changes only the command, the origin evidence
  // and the window.
  for (const auto& c : cases)
    EXPECT_EQ(refusal(decide(request(c.command), c.origin, c.window)), c.text) << c.name;
}

// Valid key, local origin and a granted command, yet the fault text is what comes back. It is
// reported only after the first two checks pass, and the wrong-key test shows a fault never
// outranks a bad key.
TEST_F(BridgeDispatch, FaultsAreReportedAfterTheKeyAndOriginChecks) {
  BridgeRequest call = request("plugin:event|listen");
  call.fault = "the request body is not valid JSON";
  EXPECT_EQ(refusal(decide(call)), "the request body is not valid JSON");
}

// A local Origin header and a relay report of a local top frame both count as local. The group
// receives the word after "|", the original payload, the one matching grant with its "main"
// pattern, the caller's page id and the extra header under its lower-case name.
TEST_F(BridgeDispatch, GrantedCallIsRoutedWithEverythingTheGroupNeeds) {
  for (const OriginEvidence& origin : {OriginEvidence{HeaderOrigin{std::string(local)}},
                                       OriginEvidence{ReportedOrigin{"orvane://localhost/x", true}}}) {
    const Decision decision = decide(request("plugin:event|listen"), origin);
    const auto* routed = std::get_if<Routed>(&decision);
    ASSERT_TRUE(routed);
    EXPECT_EQ(routed->group->name(), "event");
    EXPECT_EQ(routed->command.word, "listen");
    EXPECT_EQ(std::get<Json>(routed->command.arguments), (Json{{"a", 1}}));
    ASSERT_EQ(routed->command.grants.size(), 1u);
    EXPECT_EQ(routed->command.grants[0].window_patterns, std::vector<std::string>{"main"});
    EXPECT_EQ(routed->command.caller.origin.kind, permissions::OriginKind::local);
    EXPECT_EQ(routed->command.caller.page_id, 42u);
    EXPECT_EQ(routed->command.headers.at("x-extra"), "1");
  }
}

// The channel-fetch command is routed to the channel group even from a remote origin, which keeps
// its kind "remote" for the group.
TEST_F(BridgeDispatch, ChannelFetchIsNeverJudged) {
  const Decision decision =
      decide(request(std::string(protocol::channel_fetch_command)), HeaderOrigin{std::string(remote)});
  const auto* routed = std::get_if<Routed>(&decision);
  ASSERT_TRUE(routed);
  EXPECT_EQ(routed->group->name(), protocol::channel_group);
  EXPECT_EQ(routed->command.caller.origin.kind, permissions::OriginKind::remote);
  // Only that one name is exempt, not the group.
  EXPECT_EQ(refusal(decide(request("plugin:__ORVANE_CHANNEL__|other"))),
            "Command plugin:__ORVANE_CHANNEL__|other not allowed by ACL");
}

}  // namespace
}  // namespace orvane::bridge
