// What pages see of notifications, in the real engine with the real shell and bridge: the
// replaced Notification constructor and the page API's notification module, on the
// application's own page and on a chat-server page, against python3-dbusmock's notification
// server on a private session bus.
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "assets/app_origin.hpp"
#include "engine/notification_bus.hpp"
#include "engine/support/engine_support.hpp"

namespace orvane::notifications {
namespace {

namespace engine = ::orvane::testing;
namespace bus = ::orvane::notifications::testing;
using engine::Json;
using namespace std::chrono_literals;
using Shown = std::vector<std::pair<std::string, std::string>>;

// The application's own origin, given to wait_for_load as the URL a load must reach; the chat test
// passes only a server's base URL while loading its /chat page, so a URL that starts with this one
// matches.
const std::string app_url{assets::base_url};

// The exact rejection text for a command the access list does not grant, e.g.
// refusal("plugin:notification|listChannels") gives "Command plugin:notification|listChannels not
// allowed by ACL".
std::string refusal(const std::string& command) { return "Command " + command + " not allowed by ACL"; }

// Each test gets a fresh private bus, mock server and application, built in that order. The
// members are destroyed in reverse (app, then daemon, then bus), so the application is gone before
// the server it talks to.
class NotificationPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Before the application exists, so that it talks to the server under test.
    ASSERT_TRUE(private_bus.use_as_session_bus()) << "the session bus was connected before the test";
    // The mock server registers on the private bus before the application exists, so the
    // application's first notification traffic already reaches it.
    daemon = std::make_unique<bus::MockDaemon>(private_bus.address());
    // Created only after the session bus is redirected and the mock server runs; made any earlier,
    // the application would reach the real session's notification server.
    app = std::make_unique<engine::TestApp>();
    // The launcher moves on to the chat server after 300 ms; a proxy that refuses every
    // connection makes that navigation fail, which leaves the launcher on screen, and keeps the
    // traffic on this machine.
    const char* direct[] = {"127.0.0.1", "localhost", nullptr};
    WebKitNetworkProxySettings* proxy = webkit_network_proxy_settings_new("http://127.0.0.1:1", direct);
    webkit_website_data_manager_set_network_proxy_settings(webkit_web_view_get_website_data_manager(view()),
                                                           WEBKIT_NETWORK_PROXY_MODE_CUSTOM, proxy);
    webkit_network_proxy_settings_free(proxy);
    // Every test starts from the launcher having loaded once.
    ASSERT_TRUE(engine::wait_for_load(view(), app_url));
  }

  WebKitWebView* view() const { return app->view(); }

  // The launcher, after its attempt to leave has failed.
  void settle_on_launcher() {
    // 0.8 s is well past the launcher's 300 ms hand-over, so the refused navigation has already
    // happened; the wait then confirms the view is still on the application's URL.
    engine::pump_for(0.8);
    ASSERT_TRUE(engine::wait_for_load(view(), app_url));
  }

  // The body runs in the page as an async function body, so it may use await and must return its
  // result; the returned value comes back as JSON.
  Json js(const std::string& body) { return engine::run_js(view(), body); }

  // Polls up to 200 times, 10 ms apart (about 2 s), until the permission equals expected. It then
  // returns whatever the permission is, so a timeout shows up as a mismatch rather than a hang.
  Json permission_once_checked(const std::string& expected) {
    return js("for (let i = 0; i < 200 && Notification.permission !== '" + expected +
              "'; i++) await new Promise(r => setTimeout(r, 10));\n"
              "return Notification.permission;");
  }

  // Waits up to 5 s for at least count notifications, then 300 ms more so that any extra,
  // unexpected ones are included and make the comparison fail. Each entry is a (title, body) pair.
  Shown shown_after(std::size_t count) {
    bus::pump_until([&] { return daemon->shown().size() >= count; }, 5s);
    bus::pump_for(300ms);  // and nothing more comes
    return daemon->shown();
  }

  // Declared first so it is destroyed last, after the daemon and the application that use it.
  bus::PrivateBus private_bus;
  std::unique_ptr<bus::MockDaemon> daemon;
  std::unique_ptr<engine::TestApp> app;
};

TEST_F(NotificationPageTest, PermissionStartsAtDefaultAndBecomesGrantedOnTheAppPage) {
  // Read by a script of our own right after the page scripts, before the first check answered.
  WebKitUserScript* probe = webkit_user_script_new(
      "window.__permissionAtStart = window.Notification.permission;", WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(webkit_web_view_get_user_content_manager(view()), probe);
  webkit_user_script_unref(probe);
  // User scripts apply only to documents loaded after they are added, so the page is reloaded for
  // the probe to run.
  webkit_web_view_reload(view());
  ASSERT_TRUE(engine::wait_for_load(view(), app_url));
  // The reload starts the launcher's hand-over again; wait for it to fail before reading anything.
  settle_on_launcher();

  // The permission starts at "default" because the probe reads it before the first permission
  // check has answered.
  EXPECT_EQ(js("return window.__permissionAtStart;"), "default");
  EXPECT_EQ(permission_once_checked("granted"), "granted");
  EXPECT_EQ(js("return await Notification.requestPermission();"), "granted");
  // The property has a setter (checked next) that throws "Readonly property" instead of silently
  // ignoring the assignment, and the granted value survives the attempt.
  EXPECT_EQ(js("try { Notification.permission = 'denied'; return 'assigned'; }\n"
               "catch (e) { return [e.constructor.name, e.message, Notification.permission]; }"),
            Json({"Error", "Readonly property", "granted"}));
  EXPECT_EQ(js("const d = Object.getOwnPropertyDescriptor(Notification, 'permission');\n"
               "return [d.enumerable, typeof d.get, typeof d.set];"),
            Json({true, "function", "function"}));
}

TEST_F(NotificationPageTest, ConstructingOnTheAppPageShowsTheNotification) {
  settle_on_launcher();
  // The constructor returns an empty object with no close method, works as a plain call too, and
  // writes the first argument into options.title, then freezes options. Reusing those frozen
  // options throws a TypeError. A number title does not throw synchronously; it fails later and
  // shows nothing.
  const Json outcome = js(R"(
    const results = {};
    const made = new Notification('Hello', { body: 'World', tag: 't', data: { x: 1 }, silent: false });
    results.newGivesEmptyObject = Object.keys(made).length === 0 && typeof made.close === 'undefined';
    results.plainCallReturns = Notification('Plain') === undefined;
    new Notification(undefined, { body: 'no title' });
    const options = { title: 'ignored', body: 'second' };
    new Notification('First argument wins', options);
    results.titleWritten = options.title;
    results.frozen = Object.isFrozen(options);
    try { new Notification('Again', options); results.reuse = 'no error'; }
    catch (e) { results.reuse = e.constructor.name; }
    try { new Notification(42, { body: 'invalid' }); results.numberTitle = 'no error'; }
    catch (e) { results.numberTitle = String(e); }
    return results;
  )");
  // A plain call returns undefined but still shows a notification, which is the {"Plain", ""}
  // entry below.
  EXPECT_EQ(outcome, Json({{"newGivesEmptyObject", true},
                           {"plainCallReturns", true},
                           {"titleWritten", "First argument wins"},
                           {"frozen", true},
                           {"reuse", "TypeError"},
                           {"numberTitle", "no error"}}));
  // The invalid request (a number as title) and the refused reuse show nothing; the undefined
  // title is dropped by the JSON encoding, so the product name stands in.
  const Shown expected{
      {"Hello", "World"}, {"Plain", ""}, {"orvane", "no title"}, {"First argument wins", "second"}};
  // Four notifications are expected. The wait's extra 300 ms also catches a fifth from the
  // rejected reuse or the number title if one were delivered.
  Shown shown = shown_after(expected.size());
  std::sort(shown.begin(), shown.end());  // deliveries run side by side; their order is not fixed
  // The expected list gets the same ordering as the shown one.
  Shown sorted = expected;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(shown, sorted);
}

TEST_F(NotificationPageTest, TheModuleOnTheAppPage) {
  settle_on_launcher();
  // The notification module is a non-writable, non-enumerable property, so it is also absent from
  // Object.keys.
  EXPECT_EQ(js("const d = Object.getOwnPropertyDescriptor(window.__ORVANE__, 'notification');\n"
               "return [d.writable, d.enumerable, Object.keys(window.__ORVANE__).includes('notification')];"),
            Json({false, false, false}));
  EXPECT_EQ(js("return await window.__ORVANE__.notification.isPermissionGranted();"), true);
  EXPECT_EQ(js("return await window.__ORVANE__.notification.requestPermission();"), "granted");
  // %s marks where the call goes; the page's rejection message, or 'resolved', comes back.
  const std::string rejection =
      "try { await window.__ORVANE__.notification.%s; return 'resolved'; }\n"
      "catch (e) { return String(e); }";
  auto rejected = [&](const std::string& call) {
    std::string body = rejection;
    // Replaces the first %s (two characters) with the call, e.g. "active()" gives "await
    // window.__ORVANE__.notification.active();".
    body.replace(body.find("%s"), 2, call);
    return js(body);
  };
  // Commands the bridge does not know answer "not found" under a short name without the plugin
  // prefix. channels() below names a known command that is refused by the access list instead.
  EXPECT_EQ(rejected("active()"), "Command get_active not found");
  EXPECT_EQ(rejected("cancel([1])"), "Command cancel not found");
  EXPECT_EQ(rejected("onAction(() => {})"), "Command register_listener not found");
  EXPECT_EQ(rejected("channels()"), refusal("plugin:notification|listChannels"));

  // The enums map both ways: Importance.Default is 3 and Importance[3] is "Default". Schedule.at
  // and Schedule.every serialise with allowWhileIdle false, and at also with repeating false.
  EXPECT_EQ(js(R"(
    const n = window.__ORVANE__.notification;
    const at = n.Schedule.at('2024-05-01T12:30:00.000Z');
    return [n.Importance.Default, n.Importance[3], n.Visibility.Secret, n.Visibility[-1],
            n.ScheduleEvery.TwoWeeks, JSON.stringify(at), JSON.stringify(n.Schedule.every('day', 2))];
  )"),
            Json({3, "Default", -1, "Secret", "twoWeeks",
                  R"({"at":{"date":"2024-05-01T12:30:00.000Z","repeating":false,"allowWhileIdle":false}})",
                  R"({"every":{"interval":"day","count":2,"allowWhileIdle":false}})"}));
  // sendNotification takes a bare title or an options object; a schedule at the current moment
  // still shows at once.
  js("window.__ORVANE__.notification.sendNotification('Via module');\n"
     "window.__ORVANE__.notification.sendNotification({ title: 'Module object', body: 'b', "
     "schedule: window.__ORVANE__.notification.Schedule.at(new Date()) });");
  Shown shown = shown_after(2);
  std::sort(shown.begin(), shown.end());
  EXPECT_EQ(shown, (Shown{{"Module object", "b"}, {"Via module", ""}}));
}

TEST_F(NotificationPageTest, AChatServerPageIsRefusedEverythingAndShowsNothing) {
  settle_on_launcher();
  // A localhost server, so it is reached directly past the refusing proxy.
  engine::LocalHttpServer server;
  server.route("/chat", "text/html", "<!doctype html><title>chat</title><p>chat</p>");
  webkit_web_view_load_uri(view(), (server.base_url() + "/chat").c_str());
  ASSERT_TRUE(engine::wait_for_load(view(), server.base_url()));

  // The page API objects also exist on a remote page; the refusals below come from the bridge's
  // access list, not from missing functions.
  EXPECT_EQ(js("return [typeof Notification.requestPermission, typeof window.__ORVANE__.notification];"),
            Json({"function", "object"}));
  // requestPermission rejects with the access-list refusal instead of resolving to a permission
  // state.
  EXPECT_EQ(js("try { return await Notification.requestPermission(); } catch (e) { return String(e); }"),
            refusal("plugin:notification|request_permission"));
  EXPECT_EQ(js("try { return await window.__ORVANE__.notification.isPermissionGranted(); }\n"
               "catch (e) { return String(e); }"),
            refusal("plugin:notification|is_permission_granted"));
  // Neither the constructor nor sendNotification throws on the remote page, although nothing is
  // shown.
  EXPECT_EQ(
      js("try { new Notification('From the server', { body: 'x' });\n"
         "window.__ORVANE__.notification.sendNotification('Module from the server'); return 'no error'; }\n"
         "catch (e) { return String(e); }"),
      "no error");
  // One second is long enough for a delivery to have reached the mock server had one been sent, so
  // the empty list below means no delivery.
  engine::pump_for(1.0);
  // The permission stays "default" because this page's check was refused.
  EXPECT_EQ(js("return Notification.permission;"), "default");
  EXPECT_TRUE(daemon->shown().empty());
}

}  // namespace
}  // namespace orvane::notifications
