// The launcher page in the real engine: which address it opens and when, what it remembers, and
// what stays on screen when the server cannot be reached.
//
// The chat server is a real HTTP server on 127.0.0.1. Unreachable addresses are a bound but never
// listening loopback port (connections are refused). The shipped default address is left as it is
// in the page; the web view's traffic to it goes to a proxy on 127.0.0.1 that records the tunnel
// request and refuses it, so the test sees the page ask for the real default host without any
// traffic leaving the machine.
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "assets/app_origin.hpp"
#include "engine/support/engine_support.hpp"
#include "shell/gobject_ptr.hpp"

namespace orvane::testing {
namespace {

using shell::GObjectPtr;

const std::string launcher_url{assets::base_url};
const std::string default_url = ORVANE_DEFAULT_SERVER_URL;
const std::string connecting_text = "连接中...";

bool is_launcher(const std::string& uri) { return uri.rfind(launcher_url, 0) == 0; }

std::string replace_all(std::string text, const std::string& from, const std::string& to) {
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

std::string js_string(const std::string& text) { return Json(text).dump(); }

// The navigations a view starts and the load events that follow, in order. WebKit reports the
// target of a page-initiated navigation only in its policy request (the view's URI stays on the
// old page until the new one commits, and never changes when the load fails), so that request is
// watched through an emission hook: it sees every request even when the shell's own handler
// answers it and stops the emission.
class LoadLog {
 public:
  enum class Kind { navigation, started, committed, finished };
  struct Entry {
    Kind kind;
    std::string uri;
    gint64 at_us;  // wall clock, comparable with the page's performance.timeOrigin
  };

  explicit LoadLog(WebKitWebView* view) : view_(view) {
    handler_ =
        shell::connect_signal<void(WebKitLoadEvent)>(view, "load-changed", [this](WebKitLoadEvent event) {
          if (event == WEBKIT_LOAD_REDIRECTED) return;
          const Kind kind = event == WEBKIT_LOAD_STARTED     ? Kind::started
                            : event == WEBKIT_LOAD_COMMITTED ? Kind::committed
                                                             : Kind::finished;
          const char* uri = webkit_web_view_get_uri(view_);
          entries_.push_back({kind, uri ? uri : "", g_get_real_time()});
        });
    decide_policy_ = g_signal_lookup("decide-policy", WEBKIT_TYPE_WEB_VIEW);
    hook_ = g_signal_add_emission_hook(decide_policy_, 0, &LoadLog::on_decide_policy, this, nullptr);
  }
  ~LoadLog() {
    g_signal_remove_emission_hook(decide_policy_, hook_);
    g_signal_handler_disconnect(view_, handler_);
  }
  LoadLog(const LoadLog&) = delete;
  LoadLog& operator=(const LoadLog&) = delete;

  std::size_t mark() const { return entries_.size(); }
  const Entry& at(std::size_t index) const { return entries_[index]; }

  std::optional<std::size_t> find(std::size_t from, Kind kind, bool launcher) const {
    for (std::size_t i = from; i < entries_.size(); ++i)
      if (entries_[i].kind == kind && is_launcher(entries_[i].uri) == launcher) return i;
    return std::nullopt;
  }

  bool finished_after(std::size_t index) const {
    for (std::size_t i = index + 1; i < entries_.size(); ++i)
      if (entries_[i].kind == Kind::finished) return true;
    return false;
  }

  // For failure messages.
  std::string describe() const {
    static constexpr const char* names[] = {"navigation to", "started", "committed", "finished"};
    std::string text;
    for (const Entry& entry : entries_)
      text += std::string("\n  ") + names[static_cast<int>(entry.kind)] + " " + entry.uri;
    return text.empty() ? "\n  (nothing happened)" : text;
  }

 private:
  static gboolean on_decide_policy(GSignalInvocationHint*, guint count, const GValue* values, gpointer data) {
    auto* self = static_cast<LoadLog*>(data);
    if (count < 3 || g_value_get_object(&values[0]) != self->view_ ||
        g_value_get_enum(&values[2]) != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION)
      return TRUE;
    auto* decision = WEBKIT_NAVIGATION_POLICY_DECISION(g_value_get_object(&values[1]));
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(decision);
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    self->entries_.push_back({Kind::navigation, uri ? uri : "", g_get_real_time()});
    return TRUE;  // stay installed
  }

  WebKitWebView* view_;
  gulong handler_ = 0;
  guint decide_policy_ = 0;
  gulong hook_ = 0;
  std::vector<Entry> entries_;
};

// An HTTP proxy on 127.0.0.1 that records the first line of every request and answers each
// with 502, so a tunnel to an https host fails as an unreachable server does.
class RefusingProxy {
 public:
  RefusingProxy() : service_(GObjectPtr<GSocketService>::adopt(g_threaded_socket_service_new(4))) {
    auto loopback = GObjectPtr<GInetAddress>::adopt(g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4));
    auto address = GObjectPtr<GSocketAddress>::adopt(g_inet_socket_address_new(loopback.get(), 0));
    GSocketAddress* bound = nullptr;
    GError* error = nullptr;
    if (!g_socket_listener_add_address(G_SOCKET_LISTENER(service_.get()), address.get(), G_SOCKET_TYPE_STREAM,
                                       G_SOCKET_PROTOCOL_TCP, nullptr, &bound, &error)) {
      ADD_FAILURE() << "proxy cannot listen: " << (error ? error->message : "");
      if (error) g_error_free(error);
      return;
    }
    port_ = g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(bound));
    g_object_unref(bound);
    g_signal_connect(service_.get(), "run", G_CALLBACK(&RefusingProxy::serve), this);
    g_socket_service_start(service_.get());
  }
  ~RefusingProxy() {
    g_socket_service_stop(service_.get());
    g_socket_listener_close(G_SOCKET_LISTENER(service_.get()));
  }
  RefusingProxy(const RefusingProxy&) = delete;
  RefusingProxy& operator=(const RefusingProxy&) = delete;

  // Sends every request of the view's network session through this proxy, except loopback ones.
  void route(WebKitWebView* view) const {
    const std::string uri = "http://127.0.0.1:" + std::to_string(port_);
    const char* const direct[] = {"127.0.0.1", "localhost", nullptr};
    WebKitNetworkProxySettings* settings = webkit_network_proxy_settings_new(uri.c_str(), direct);
    webkit_website_data_manager_set_network_proxy_settings(webkit_web_view_get_website_data_manager(view),
                                                           WEBKIT_NETWORK_PROXY_MODE_CUSTOM, settings);
    webkit_network_proxy_settings_free(settings);
  }

  std::vector<std::string> requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }

 private:
  // Runs on a worker thread of the service, one per connection.
  static gboolean serve(GThreadedSocketService*, GSocketConnection* connection, GObject*, gpointer data) {
    auto* self = static_cast<RefusingProxy*>(data);
    auto lines = GObjectPtr<GDataInputStream>::adopt(
        g_data_input_stream_new(g_io_stream_get_input_stream(G_IO_STREAM(connection))));
    g_data_input_stream_set_newline_type(lines.get(), G_DATA_STREAM_NEWLINE_TYPE_ANY);
    bool first = true;
    while (gchar* line = g_data_input_stream_read_line(lines.get(), nullptr, nullptr, nullptr)) {
      const bool end_of_head = *line == '\0';
      if (first) {
        std::lock_guard lock(self->mutex_);
        self->requests_.emplace_back(line);
        first = false;
      }
      g_free(line);
      if (end_of_head) break;
    }
    static constexpr char reply[] =
        "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    g_output_stream_write_all(g_io_stream_get_output_stream(G_IO_STREAM(connection)), reply, sizeof reply - 1,
                              nullptr, nullptr, nullptr);
    g_io_stream_close(G_IO_STREAM(connection), nullptr, nullptr);
    return TRUE;
  }

  GObjectPtr<GSocketService> service_;
  guint16 port_ = 0;
  mutable std::mutex mutex_;
  std::vector<std::string> requests_;
};

// A loopback port that is bound but never listens: every connection to it is refused, and no
// other process can take the port while the test runs.
class RefusedPort {
 public:
  RefusedPort()
      : socket_(GObjectPtr<GSocket>::adopt(
            g_socket_new(G_SOCKET_FAMILY_IPV4, G_SOCKET_TYPE_STREAM, G_SOCKET_PROTOCOL_TCP, nullptr))) {
    auto loopback = GObjectPtr<GInetAddress>::adopt(g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4));
    auto address = GObjectPtr<GSocketAddress>::adopt(g_inet_socket_address_new(loopback.get(), 0));
    if (!socket_ || !g_socket_bind(socket_.get(), address.get(), FALSE, nullptr)) {
      ADD_FAILURE() << "cannot bind a loopback port";
      return;
    }
    auto local = GObjectPtr<GSocketAddress>::adopt(g_socket_get_local_address(socket_.get(), nullptr));
    port_ = g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(local.get()));
  }
  std::string host_and_port() const { return "127.0.0.1:" + std::to_string(port_); }

 private:
  GObjectPtr<GSocket> socket_;
  guint16 port_ = 0;
};

constexpr const char* chat_page =
    "<!DOCTYPE html><html><head><title>chat room</title></head><body>chat</body></html>";

// What the launcher shows and holds right now.
constexpr const char* page_state_script = R"(
  const spinner = getComputedStyle(document.getElementById('spinner'));
  return {
    title: document.title,
    saved: localStorage.getItem('chatServerUrl'),
    status: document.getElementById('status').textContent,
    spinnerDisplay: spinner.display,
    spinnerAnimation: spinner.animationName,
    formShown: document.getElementById('urlForm').classList.contains('show'),
    field: document.getElementById('url').value,
  };
)";

// Opens the address form, types `typed` into the field and enters it by the button or the Enter
// key; reports what the page holds right after, before any navigation has taken the window.
std::string type_and_enter_script(const std::string& typed, bool by_enter_key) {
  return "document.getElementById('showForm').click();\n"
         "const input = document.getElementById('url');\n"
         "input.value = " +
         js_string(typed) + ";\n" +
         (by_enter_key ? "input.dispatchEvent(new KeyboardEvent('keydown', {key: 'Enter', bubbles: true}));\n"
                       : "document.getElementById('go').click();\n") +
         "return {saved: localStorage.getItem('chatServerUrl'),"
         " status: document.getElementById('status').textContent, field: input.value};";
}

class LauncherTest : public ::testing::Test {
 protected:
  LauncherTest() {
    server.route("/room", "text/html", chat_page);
    // In place before the loop first runs, so before the page's 300 ms timer can fire.
    proxy.route(app.view());
  }

  WebKitWebView* view() const { return app.view(); }
  std::string current_uri() const {
    const char* uri = webkit_web_view_get_uri(view());
    return uri ? uri : "";
  }

  // Fills the placeholders of a case table: {refused} is a loopback host and port that refuses
  // connections, {default} the built-in server address.
  std::string expand(const std::string& text) const {
    return replace_all(replace_all(text, "{refused}", refused.host_and_port()), "{default}", default_url);
  }

  // Waits for the next navigation away from the launcher that starts at or after log entry
  // `from`, then for its end. Returns the address it started for, or "" when none started.
  std::string next_departure(std::size_t from, double timeout_s = 10.0) {
    std::optional<std::size_t> started;
    wait_until([&] { return (started = log.find(from, LoadLog::Kind::navigation, false)).has_value(); },
               timeout_s);
    if (!started) return "";
    EXPECT_TRUE(wait_until([&] {
      return log.finished_after(*started) && !webkit_web_view_is_loading(view());
    })) << "the navigation to "
        << log.at(*started).uri << " never ended";
    return log.at(*started).uri;
  }

  // The first automatic navigation of a fresh run goes to the default address, which the proxy
  // refuses; the launcher then stays and waits for the user.
  void let_default_attempt_fail() {
    ASSERT_EQ(next_departure(0), default_url + "/") << log.describe();
    ASSERT_TRUE(is_launcher(current_uri())) << current_uri();
  }

  LocalHttpServer server;
  RefusingProxy proxy;
  RefusedPort refused;
  TestApp app;
  LoadLog log{app.view()};
};

TEST_F(LauncherTest, WithNothingSavedOpensTheDefaultAfter300msAndRemembersIt) {
  const std::string started = next_departure(0);
  ASSERT_EQ(started, default_url + "/");

  // The script sits at the end of the body, so it has run by the time the document became
  // interactive: the navigation may start no earlier than 300 ms after that.
  const Json interactive_ms =
      run_js(view(),
             "return performance.timeOrigin + performance.getEntriesByType('navigation')[0].domInteractive;");
  ASSERT_TRUE(interactive_ms.is_number()) << interactive_ms;
  const auto departed = log.find(0, LoadLog::Kind::navigation, false);
  ASSERT_TRUE(departed);
  const double waited_ms =
      static_cast<double>(log.at(*departed).at_us) / 1000.0 - interactive_ms.get<double>();
  EXPECT_GE(waited_ms, 250.0) << "the launcher left before its 300 ms were up";
  EXPECT_LT(waited_ms, 5000.0);

  const std::string host = default_url.substr(default_url.find("://") + 3);
  const auto requests = proxy.requests();
  EXPECT_TRUE(
      std::any_of(requests.begin(), requests.end(),
                  [&](const std::string& line) { return line.rfind("CONNECT " + host + ":443 ", 0) == 0; }))
      << "the proxy saw no tunnel to " << host;

  // No server answered: the launcher stays, still connecting, and no error page replaced it.
  EXPECT_TRUE(is_launcher(current_uri())) << current_uri();
  const Json state = run_js(view(), page_state_script);
  EXPECT_EQ(state["title"], "Vandrel · 桌面版");
  EXPECT_EQ(state["saved"], default_url);
  EXPECT_EQ(state["status"], connecting_text);
  EXPECT_EQ(state["spinnerDisplay"], "inline-block");
  EXPECT_EQ(state["spinnerAnimation"], "spin");
  EXPECT_EQ(state["formShown"], false);
}

TEST_F(LauncherTest, OpeningTheFormFillsAndFocusesTheFieldWithoutStoppingTheTimer) {
  ASSERT_TRUE(wait_until([&] { return log.find(0, LoadLog::Kind::finished, true).has_value(); }));
  const Json opened = run_js(view(), R"(
    const statusBefore = document.getElementById('status').textContent;
    const input = document.getElementById('url');
    document.getElementById('showForm').click();
    const filled = input.value;
    const focused = document.activeElement && document.activeElement.id;
    input.value = 'an edit never entered';
    document.getElementById('showForm').click();
    return {statusBefore, filled, focused, refilled: input.value,
            shown: document.getElementById('urlForm').classList.contains('show')};
  )");
  ASSERT_EQ(opened["statusBefore"], "") << "the form opened only after the timer had fired";
  EXPECT_EQ(opened["filled"], default_url);
  EXPECT_EQ(opened["focused"], "url");
  EXPECT_EQ(opened["refilled"], default_url);
  EXPECT_EQ(opened["shown"], true);

  EXPECT_EQ(next_departure(0), default_url + "/");
  const Json state = run_js(view(), page_state_script);
  EXPECT_EQ(state["saved"], default_url);
  EXPECT_EQ(state["formShown"], true);
}

TEST_F(LauncherTest, AfterAFailedLoadTheFormOpensAServerPageThatReplacesTheLauncher) {
  let_default_attempt_fail();
  // Any answer takes the window, an error page included: the local server has no /missing.
  const std::string target = server.base_url() + "/missing";
  const Json typed = run_js(view(), type_and_enter_script(target, true));
  EXPECT_EQ(typed["saved"], target);
  ASSERT_TRUE(wait_for_load(view(), target)) << current_uri();
  const auto paths = server.requested_paths();
  EXPECT_NE(std::find(paths.begin(), paths.end(), "/missing"), paths.end());

  EXPECT_FALSE(webkit_web_view_can_go_back(view()));
  run_js(view(), "history.back();");
  pump_for(1.0);
  EXPECT_EQ(current_uri(), target);
}

struct SavedCase {
  const char* name;
  const char* saved;
  const char* opens;
  const char* saved_after;
};

const SavedCase saved_cases[] = {
    {"TrailingSlashesDropped", "http://{refused}/room///", "http://{refused}/room", "http://{refused}/room"},
    {"UpperCaseSchemeKept", "HTTP://{refused}/Room", "http://{refused}/Room", "HTTP://{refused}/Room"},
    {"NoSchemeIgnored", "{refused}/room", "{default}/", "{default}"},
    {"LeadingSpaceIgnored", " http://{refused}/room", "{default}/", "{default}"},
    {"OtherSchemeIgnored", "ftp://{refused}/room", "{default}/", "{default}"},
    {"EmptyIgnored", "", "{default}/", "{default}"},
};

// Names the case in test names and messages instead of dumping its bytes.
void PrintTo(const SavedCase& c, std::ostream* out) { *out << c.name; }

class SavedAddressTest : public LauncherTest, public ::testing::WithParamInterface<SavedCase> {};

TEST_P(SavedAddressTest, DecidesWhereTheLauncherGoesAndIsSavedAgainNormalised) {
  const SavedCase& c = GetParam();
  let_default_attempt_fail();
  run_js(view(), "localStorage.setItem('chatServerUrl', " + js_string(expand(c.saved)) + ");");
  const std::size_t mark = log.mark();
  webkit_web_view_reload(view());

  EXPECT_EQ(next_departure(mark), expand(c.opens));
  ASSERT_TRUE(is_launcher(current_uri())) << current_uri();
  const Json state = run_js(view(), page_state_script);
  EXPECT_EQ(state["saved"], expand(c.saved_after));
  EXPECT_EQ(state["status"], connecting_text);
  const Json form = run_js(view(),
                           "document.getElementById('showForm').click();"
                           "return document.getElementById('url').value;");
  EXPECT_EQ(form, expand(c.saved_after)) << "opening the form offers the saved address";
}

INSTANTIATE_TEST_SUITE_P(Cases, SavedAddressTest, ::testing::ValuesIn(saved_cases),
                         [](const auto& info) { return std::string(info.param.name); });

struct TypedCase {
  const char* name;
  const char* typed;
  const char* opens;  // "" when no navigation may start
  const char* saved_after;
  const char* status;
};

const TypedCase typed_cases[] = {
    {"NoSchemeGetsHttps", "{refused}/room", "https://{refused}/room", "https://{refused}/room", "连接中..."},
    {"UpperCaseHttpKept", "HTTP://{refused}/room/", "http://{refused}/room", "HTTP://{refused}/room",
     "连接中..."},
    {"MixedCaseHttpsKept", "hTTpS://{refused}", "https://{refused}/", "hTTpS://{refused}", "连接中..."},
    {"SurroundingWhiteSpaceTrimmed", "\u3000 \t http://{refused}/room// \u3000", "http://{refused}/room",
     "http://{refused}/room", "连接中..."},
    {"BlankRejected", " \u3000 \t ", "", "{default}", "请输入有效的服务器地址"},
    {"OnlySlashesRejected", "///", "", "{default}", "请输入有效的服务器地址"},
};

void PrintTo(const TypedCase& c, std::ostream* out) { *out << c.name; }

class TypedAddressTest : public LauncherTest,
                         public ::testing::WithParamInterface<std::tuple<TypedCase, bool>> {};

TEST_P(TypedAddressTest, IsNormalisedSavedAndOpenedOrRejected) {
  const auto& [c, by_enter_key] = GetParam();
  let_default_attempt_fail();
  const std::size_t mark = log.mark();
  const Json after = run_js(view(), type_and_enter_script(expand(c.typed), by_enter_key));
  EXPECT_EQ(after["saved"], expand(c.saved_after));
  EXPECT_EQ(after["status"], c.status);
  EXPECT_EQ(after["field"], expand(c.typed)) << "the field keeps the text as typed";

  const bool rejected = *c.opens == '\0';
  EXPECT_EQ(next_departure(mark, rejected ? 1.0 : 10.0), expand(c.opens));
  ASSERT_TRUE(is_launcher(current_uri())) << current_uri();
  const Json state = run_js(view(), page_state_script);
  EXPECT_EQ(state["status"], c.status);
  EXPECT_EQ(state["formShown"], true);
}

INSTANTIATE_TEST_SUITE_P(Cases, TypedAddressTest,
                         ::testing::Combine(::testing::ValuesIn(typed_cases), ::testing::Bool()),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) +
                                  (std::get<1>(info.param) ? "ByEnterKey" : "ByButton");
                         });

// A restart is two runs of the program on one data directory: each phase below runs as a child
// process of this test, the way the application would be started twice by the user.
bool run_phase(const std::string& phase, const std::string& home, const std::string& target) {
  g_mkdir_with_parents((home + "/runtime").c_str(), 0700);
  gchar** env = g_get_environ();
  const std::pair<const char*, std::string> settings[] = {
      {"HOME", home},
      {"XDG_DATA_HOME", home + "/data"},
      {"XDG_CACHE_HOME", home + "/cache"},
      {"XDG_CONFIG_HOME", home + "/config"},
      {"XDG_RUNTIME_DIR", home + "/runtime"},
      {"ORVANE_ENGINE_KEEP_HOME", "1"},
      {"ORVANE_LAUNCHER_TARGET", target},
  };
  for (const auto& [name, value] : settings) env = g_environ_setenv(env, name, value.c_str(), TRUE);
  const std::string filter = "--gtest_filter=LauncherTest.DISABLED_RestartPhase" + phase;
  const char* argv[] = {"/proc/self/exe", "--gtest_also_run_disabled_tests", filter.c_str(), nullptr};

  GPid pid = 0;
  GError* error = nullptr;
  if (!g_spawn_async(nullptr, const_cast<gchar**>(argv), env, G_SPAWN_DO_NOT_REAP_CHILD, nullptr, nullptr,
                     &pid, &error)) {
    ADD_FAILURE() << "cannot start phase " << phase << ": " << (error ? error->message : "");
    if (error) g_error_free(error);
    g_strfreev(env);
    return false;
  }
  g_strfreev(env);
  struct Exit {
    bool done = false;
    gint status = 0;
  } exit;
  g_child_watch_add(
      pid,
      [](GPid child, gint status, gpointer data) {
        auto* exit = static_cast<Exit*>(data);
        exit->status = status;
        exit->done = true;
        g_spawn_close_pid(child);
      },
      &exit);
  // The chat server lives on this process's main loop, so keep it turning while the phase runs.
  if (!wait_until([&] { return exit.done; }, 60.0)) {
    ADD_FAILURE() << "phase " << phase << " did not end";
    std::fflush(nullptr);
    std::_Exit(1);  // the watch still points at `exit`
  }
  return g_spawn_check_wait_status(exit.status, nullptr);
}

TEST(LauncherRestart, SavedAddressSurvivesARestart) {
  LocalHttpServer server;
  server.route("/room", "text/html", chat_page);
  char home_template[] = "/tmp/orvane-launcher-restart-XXXXXX";
  const char* home = g_mkdtemp(home_template);
  ASSERT_NE(home, nullptr);
  const std::string target = server.base_url() + "/room";

  const auto room_requests = [&] {
    const auto paths = server.requested_paths();
    return std::count(paths.begin(), paths.end(), "/room");
  };
  ASSERT_TRUE(run_phase("Save", home, target));
  ASSERT_EQ(room_requests(), 1);
  EXPECT_TRUE(run_phase("Reopen", home, target)) << "the second run did not go to the saved address";
  EXPECT_EQ(room_requests(), 2);
  std::filesystem::remove_all(home);
}

// First run: the default fails, the user enters the chat server, which loads.
TEST_F(LauncherTest, DISABLED_RestartPhaseSave) {
  const char* target = std::getenv("ORVANE_LAUNCHER_TARGET");
  ASSERT_NE(target, nullptr);
  let_default_attempt_fail();
  run_js(view(), type_and_enter_script(target, false));
  ASSERT_TRUE(wait_for_load(view(), target)) << current_uri();
}

// Second run: with nothing typed, the launcher goes straight back to the address entered before.
TEST_F(LauncherTest, DISABLED_RestartPhaseReopen) {
  const char* target = std::getenv("ORVANE_LAUNCHER_TARGET");
  ASSERT_NE(target, nullptr);
  ASSERT_EQ(next_departure(0), target);
  ASSERT_TRUE(wait_for_load(view(), target)) << current_uri();
}

}  // namespace
}  // namespace orvane::testing
