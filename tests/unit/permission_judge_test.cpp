// Judging calls: origin classification, glob matching, and the judge over the real table and
// over small tables that exercise refusals, remote grants and web view patterns.
#include <atomic>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/permissions/permission_table.hpp"

namespace orvane::permissions {

// Readable failure messages for grant lists.
void PrintTo(const Grant& grant, std::ostream* out) {
  *out << "{windows " << ::testing::PrintToString(grant.window_patterns) << ", web views "
       << ::testing::PrintToString(grant.webview_patterns) << ", "
       << (grant.origin_kind == OriginKind::local ? "local" : "remote " + grant.remote_url_pattern) << "}";
}

namespace {

using namespace std::string_literals;

// The base that every local classification in this file is measured against. classify_origin
// compares a page URL's scheme, host and port with it.
constexpr std::string_view app_base = "orvane://localhost";

// Builds an unscoped grant. The remote URL pattern defaults to empty, as the local grants below
// leave it, and only remote grants pass one.
Grant make_grant(std::vector<std::string> windows, std::vector<std::string> webviews, OriginKind kind,
                 std::string remote_url_pattern = {}) {
  return Grant{std::move(windows), std::move(webviews), kind, std::move(remote_url_pattern), std::nullopt};
}

// For every case the test checks two things: the classified kind, and that the returned origin
// keeps the input URL byte for byte. Only an exact scheme and host with no port counts as local.
// Trailing paths, queries, upper case and an empty port are all still local.
TEST(PermissionOrigin, OnlyTheAppsOwnSchemeHostAndPortAreLocal) {
  struct Case {
    std::string url;
    bool local;
  };
  // The near misses are shaped to pass a prefix or substring comparison. They include a host with
  // a suffix or a trailing dot, user info before or instead of the host, percent-encoding,
  // whitespace, a NUL and a look-alike letter. Each must come out remote.
  const Case cases[] = {
      {"orvane://localhost", true},
      {"orvane://localhost/", true},
      {"orvane://localhost/room/5/?x=1#top", true},
      {"orvane://localhost?x", true},
      {"ORVANE://LocalHost/index.html", true},  // scheme and host are case-insensitive
      {"orvane://localhost:/", true},           // an empty port is no port
      // Remote pages.
      {"https://chat.vandrel.app/", false},
      {"http://127.0.0.1:8080/index.html", false},
      {"https://localhost/", false},
      {"other://localhost", false},
      {"orvane-x://localhost", false},
      {"file:///index.html", false},
      {"data:text/html,<p>hi", false},
      // Our scheme, but another host or a port.
      {"orvane://evil/", false},
      {"orvane://localhost.evil.com/", false},
      {"orvane://localhost./", false},
      {"orvane://localhost:80/", false},
      {"orvane://localhost:0", false},
      {"orvane://[::1]/", false},
      // User info: the host of the first is "evil"; neither belongs to us.
      {"orvane://localhost@evil/", false},
      {"orvane://user@localhost/", false},
      {"orvane://localhost\\@evil/", false},
      // Malformed or not normalised the way the engine would send it.
      {"", false},
      {"null", false},
      {"orvane:", false},
      {"orvane:localhost", false},
      {"orvane:///index.html", false},
      {"orvane://", false},
      {"orvane://localhost:99999/", false},
      {"orvane://localhost:8o/", false},
      {"orvane://%6cocalhost/", false},
      {"orvane://local host/", false},
      {" orvane://localhost", false},
      {"orvane://localhost\t", false},
      {"orvane://l\xD0\xBE"
       "calhost/",
       false},  // Cyrillic "о"
      {"orvane://localhost\0"s, false},
      {"://localhost", false},
      {"evil.com#orvane://localhost", false},
  };
  // The URL is quoted in the failure message so that leading or trailing whitespace stays visible.
  for (const auto& [url, local] : cases) {
    const PageOrigin origin = classify_origin(url, app_base);
    EXPECT_EQ(origin.kind, local ? OriginKind::local : OriginKind::remote) << '"' << url << '"';
    // Equality is checked on std::string, so the case built with the s suffix keeps its NUL and
    // must come back whole.
    EXPECT_EQ(origin.url, url);
  }
}

// Here the base itself carries a port. Leading zeros do not change the port, so 08080 matches
// 8080. A different port, or no port at all, is remote. A base with no usable authority (empty, or
// orvane:x) makes even an identical URL remote.
TEST(PermissionOrigin, PortsOfTheBaseAreComparedAndABrokenBaseMakesEverythingRemote) {
  EXPECT_EQ(classify_origin("http://127.0.0.1:8080/x", "http://127.0.0.1:8080").kind, OriginKind::local);
  EXPECT_EQ(classify_origin("http://127.0.0.1:08080/x", "http://127.0.0.1:8080").kind, OriginKind::local);
  EXPECT_EQ(classify_origin("http://127.0.0.1:8081/x", "http://127.0.0.1:8080").kind, OriginKind::remote);
  EXPECT_EQ(classify_origin("http://127.0.0.1/x", "http://127.0.0.1:8080").kind, OriginKind::remote);
  EXPECT_EQ(classify_origin("", "").kind, OriginKind::remote);
  EXPECT_EQ(classify_origin("orvane:x", "orvane:x").kind, OriginKind::remote);
}

TEST(PermissionGlob, StarQuestionMarkAndLiteralText) {
  struct Case {
    const char* pattern;
    const char* text;
    bool matches;
  };
  const Case cases[] = {
      {"main", "main", true},     {"main", "Main", false},   {"main", "main2", false},
      {"main", "mai", false},     {"main", "", false},       {"", "", true},
      {"", "a", false},           {"*", "", true},           {"*", "any label", true},
      {"**", "x", true},          {"m*", "main", true},      {"*n", "main", true},
      {"m*n", "main", true},      {"m*x", "main", false},    {"a*b*c", "aXbYc", true},
      {"a*b*c", "aXbYcd", false}, {"*a", "aaa", true},       {"*ab", "aab", true},
      {"?", "a", true},           {"?", "", false},          {"?", "ab", false},
      {"m??n", "main", true},     {"m?n", "main", false},    {"?*", "", false},
      {"?", "\xC3\xA9", true},    {"??", "\xC3\xA9", false}, {"w-?", "w-\xE6\x97\xA5", true},
      {"[a]", "a", false},        {"[a]", "[a]", true},      {"\\*", "\\x", true},
      {"a.b", "aXb", false},
  };
  // Each row is checked on its own, and the failure message shows both the pattern and the text.
  for (const auto& [pattern, text, matches] : cases)
    EXPECT_EQ(glob_match(pattern, text), matches) << '"' << pattern << "\" vs \"" << text << '"';

  // Many stars against a long near-miss must not explode into exponential backtracking.
  EXPECT_FALSE(glob_match("*a*a*a*a*a*a*a*a*b", std::string(20000, 'a')));
}

// The command name is embedded exactly as sent, even when empty or holding a NUL. The last check
// compares std::strings, so the NUL and the byte after it must survive.
TEST(PermissionJudge, RefusalTextCarriesTheNameAsSent) {
  EXPECT_EQ(refusal_text("plugin:window|set_title"), "Command plugin:window|set_title not allowed by ACL");
  EXPECT_EQ(refusal_text(""), "Command  not allowed by ACL");
  EXPECT_EQ(refusal_text("x\0y"s), "Command x\0y not allowed by ACL"s);
}

// One call as the bridge would judge it: command name, window label, page URL and the expected
// verdict under the generated table.
struct Call {
  std::string name;
  std::string window;
  std::string url;
  bool allowed;
};

// Shared by the next two tests. Each row is judged with web view label main, and its URL is
// classified against app_base. Only the first four rows are allowed. The rest cover names absent
// from the table, remote or malformed origins, other window labels, and names differing only by
// case, padding or a NUL.
const Call application_calls[] = {
    // The launcher in the main window.
    {"plugin:notification|is_permission_granted", "main", "orvane://localhost", true},
    {"plugin:notification|notify", "main", "orvane://localhost/index.html", true},
    {"plugin:window|internal_toggle_maximize", "main", "orvane://localhost", true},
    {"plugin:event|listen", "main", "orvane://localhost", true},
    {"plugin:window|set_title", "main", "orvane://localhost", false},
    {"plugin:window|start_dragging", "main", "orvane://localhost", false},
    {"plugin:app|default_window_icon", "main", "orvane://localhost", false},
    {"plugin:nothing|at_all", "main", "orvane://localhost", false},
    {"greet", "main", "orvane://localhost", false},
    // Remote pages in the main window, including our scheme with another host or a port.
    {"plugin:notification|notify", "main", "https://chat.vandrel.app/room/1", false},
    {"plugin:notification|is_permission_granted", "main", "http://127.0.0.1:8080/", false},
    {"plugin:notification|notify", "main", "other://localhost", false},
    {"plugin:notification|notify", "main", "orvane://evil/", false},
    {"plugin:notification|notify", "main", "orvane://localhost:8080/", false},
    {"plugin:notification|notify", "main", "orvane://localhost@evil/", false},
    {"plugin:notification|notify", "main", "", false},
    // Another window label.
    {"plugin:notification|notify", "settings", "orvane://localhost", false},
    {"plugin:notification|notify", "Main", "orvane://localhost", false},
    {"plugin:notification|notify", "main ", "orvane://localhost", false},
    {"plugin:notification|notify", "", "orvane://localhost", false},
    // Names are bytes: misspelled, other case, padded, empty, with NUL.
    {"plugin:notification|notfy", "main", "orvane://localhost", false},
    {"Plugin:notification|notify", "main", "orvane://localhost", false},
    {"plugin:Notification|notify", "main", "orvane://localhost", false},
    {"plugin:notification|Notify", "main", "orvane://localhost", false},
    {"", "main", "orvane://localhost", false},
    {"plugin:notification|notify ", "main", "orvane://localhost", false},
    {" plugin:notification|notify", "main", "orvane://localhost", false},
    {"plugin:notification|notify\0"s, "main", "orvane://localhost", false},
    {"plugin:notification\0|notify"s, "main", "orvane://localhost", false},
    {"plugin:notification|notify\0plugin:window|close"s, "main", "orvane://localhost", false},
};

// judge returns the matching grants, or nullopt for a refusal. Under the real table, every allowed
// call must match exactly the single grant: main window, local origin, no web view patterns.
TEST(PermissionJudge, ApplicationTableAllowsOnlyGrantedNamesForMainWindowLocalPages) {
  const PermissionJudge judge(build_command_permission_table());
  const Grant expected = make_grant({"main"}, {}, OriginKind::local);
  for (const Call& call : application_calls) {
    // The fourth argument is the classified origin, so the remote and malformed URLs in the table
    // are refused through their origin kind.
    const auto grants = judge.judge(call.name, call.window, "main", classify_origin(call.url, app_base));
    EXPECT_EQ(grants.has_value(), call.allowed)
        << '"' << call.name << "\" " << call.window << " " << call.url;
    if (grants) {
      EXPECT_EQ(*grants, std::vector<Grant>{expected});
    }
  }
  // The web view label plays no part when a grant names no web view patterns.
  EXPECT_TRUE(
      judge.judge("plugin:path|join", "main", "other", classify_origin("orvane://localhost", app_base)));
}

// Refusals are checked before grants. Otherwise a grant matches when its origin kind fits (remote
// grants also need the URL to match their pattern) and either its window pattern matches the
// window or its web view pattern matches the web view. Every matching grant is returned, in the
// order the table lists them.
TEST(PermissionJudge, RefusalsComeFirstAndGrantsMatchByOriginThenWebViewOrWindow) {
  const Grant local_main = make_grant({"main"}, {}, OriginKind::local);
  const Grant local_panels = make_grant({"panel-*"}, {}, OriginKind::local);
  const Grant local_preview_view = make_grant({}, {"preview?"}, OriginKind::local);
  const Grant remote_chat = make_grant({"main"}, {}, OriginKind::remote, "https://chat.example/*");
  CommandPermissionTable table;
  // The grant order here fixes the order of the results, for example local_panels before
  // local_preview_view.
  table.grants["plugin:a|run"] = {local_main, local_panels, local_preview_view, remote_chat};
  table.grants["plugin:a|guarded"] = {local_main, local_panels};
  // The refusal equals local_panels, so it only bites for panel-* windows on local pages.
  table.refusals["plugin:a|guarded"] = {local_panels};
  const PermissionJudge judge(std::move(table));

  const PageOrigin local{OriginKind::local, "orvane://localhost"};
  const PageOrigin chat{OriginKind::remote, "https://chat.example/room"};
  const PageOrigin elsewhere{OriginKind::remote, "https://elsewhere.example/"};

  struct Case {
    const char* name;
    const char* window;
    const char* webview;
    const PageOrigin* origin;
    std::optional<std::vector<Grant>> expected;
  };
  // Worked case: panel-1 with preview1 on a local page matches local_panels through its window and
  // local_preview_view through its web view, so both return. preview12 fails, since ? takes
  // exactly one character. A chat origin from panel-1 matches nothing, because remote_chat names
  // only main.
  const Case cases[] = {
      {"plugin:a|run", "main", "main", &local, std::vector{local_main}},
      {"plugin:a|run", "panel-7", "x", &local, std::vector{local_panels}},
      {"plugin:a|run", "other", "preview1", &local, std::vector{local_preview_view}},
      {"plugin:a|run", "panel-1", "preview1", &local, std::vector{local_panels, local_preview_view}},
      {"plugin:a|run", "other", "preview12", &local, std::nullopt},
      {"plugin:a|run", "main", "main", &chat, std::vector{remote_chat}},
      {"plugin:a|run", "main", "main", &elsewhere, std::nullopt},
      {"plugin:a|run", "panel-1", "main", &chat, std::nullopt},
      // A matching refusal wins over a matching grant; a refusal that does not match leaves the grants.
      {"plugin:a|guarded", "panel-2", "main", &local, std::nullopt},
      {"plugin:a|guarded", "main", "main", &local, std::vector{local_main}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(judge.judge(c.name, c.window, c.webview, *c.origin), c.expected)
        << c.name << " " << c.window << " " << c.webview << " " << c.origin->url;
  }
}

// Judges every application call once on this thread to record the expected answers. Eight threads
// then judge the same const judge 500 rounds each, and any answer that differs from the recorded
// one counts as a mismatch.
TEST(PermissionJudge, ConcurrentChecksGiveTheSameAnswers) {
  const PermissionJudge judge(build_command_permission_table());
  std::vector<bool> expected;
  for (const Call& call : application_calls)
    expected.push_back(
        judge.judge(call.name, call.window, "main", classify_origin(call.url, app_base)).has_value());

  // The counters are atomic because all threads increment them. checks proves that every thread
  // ran every call.
  std::atomic<int> mismatches = 0, checks = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 500; ++round) {
        for (std::size_t i = 0; i < std::size(application_calls); ++i) {
          // Offsetting by t starts each thread on a different row, so threads judge different
          // calls at the same moment. The same index picks the expected answer.
          const Call& call = application_calls[(i + t) % std::size(application_calls)];
          const bool allowed =
              judge.judge(call.name, call.window, "main", classify_origin(call.url, app_base)).has_value();
          if (allowed != expected[(i + t) % std::size(application_calls)]) ++mismatches;
          ++checks;
        }
      }
    });
  }
  // Joining first makes both counters final before they are compared.
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(mismatches, 0);
  // With the 30 rows above, this expects 8 × 500 × 30 = 120000 checks.
  EXPECT_EQ(checks, 8 * 500 * static_cast<int>(std::size(application_calls)));
}

}  // namespace
}  // namespace orvane::permissions
