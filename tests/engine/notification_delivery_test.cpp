// The desktop notifier against real notification servers on a private session bus:
// python3-dbusmock's notification_daemon, a server of our own that never answers, and no server.
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/tasks.hpp"
#include "engine/notification_bus.hpp"
#include "notifications/gdbus.desktop_notifier.hpp"

namespace orvane::notifications {
namespace {

using namespace std::chrono_literals;
using namespace testing;
using Clock = std::chrono::steady_clock;

// Calls `deliver` on a background thread, as the service does, while the main loop runs;
// returns how long the call took.
std::chrono::milliseconds deliver_in_background(DesktopNotifier& notifier, const DeliveryRequest& request) {
  std::atomic<bool> done{false};
  const auto start = Clock::now();
  std::thread worker([&] {
    notifier.deliver(request);
    done = true;
  });
  // Keeps the default main context iterating while the worker is inside deliver, so anything the
  // delivery waits on from that loop can run; if the 10 s limit passes, the expectation fails and
  // the join below still waits for the worker.
  EXPECT_TRUE(pump_until([&] { return done.load(); }));
  // The worker captures the caller's notifier and request by reference, so it must be joined
  // before this function returns.
  worker.join();
  // Measured from before the thread starts to after the join, so the time includes thread startup
  // and the last pump iteration as well as deliver itself.
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
}

// GIO only accepts an entry whose Exec names a program it can find, as an installed one does.
void install_desktop_entry(const std::string& identifier) {
  // The entry goes into the applications folder under the user data directory, where GIO looks for
  // desktop entries. Exec=true names the true program, which the PATH search finds.
  const std::string directory = std::string(g_get_user_data_dir()) + "/applications";
  g_mkdir_with_parents(directory.c_str(), 0700);
  std::ofstream(directory + "/" + identifier + ".desktop")
      << "[Desktop Entry]\nType=Application\nName=orvane\nExec=true\nIcon=" << identifier << "\n";
}

// Each test gets its own PrivateBus, whose constructor sets the shared test_bus and whose
// destructor clears it again.
class NotifierTest : public ::testing::Test {
 protected:
  // Members are built before SetUp runs, so a bus that could not be reached fails the test here
  // rather than in a later call.
  void SetUp() override { ASSERT_TRUE(test_bus) << "no private bus"; }
  PrivateBus bus;
};

TEST_F(NotifierTest, AttributedDeliverySendsExactNotifyArgumentsAndIsConfirmed) {
  MockDaemon daemon(bus.address());
  install_desktop_entry("app.test.orvane");
  auto notifier = make_desktop_notifier("orvane", test_bus);
  EXPECT_EQ(notifier->attribute("app.test.orvane"), AttributionOutcome::attributed);

  // The request carries title, an empty second field, body and sound. The expected Notify shows
  // the body escaped (& to &amp;, < to &lt;, > to &gt;), the sound name as message-new-instant,
  // and the entry identifier as app_icon and desktop-entry hint.
  const auto took =
      deliver_in_background(*notifier, {"Hello", "", "World & <friends>", std::string(default_sound_name)});
  // The stalled-server test bounds an unanswered delivery at two seconds, so 1500 ms separates a
  // confirmed delivery from one that timed out.
  EXPECT_LT(took, 1500ms) << "the server answered, so the delivery must not wait out its bound";
  EXPECT_EQ(daemon.calls_of("Notify"),
            std::vector<std::string>{
                "('orvane', 0, 'app.test.orvane', 'Hello', 'World &amp; &lt;friends&gt;', ['default', ''], "
                "{'desktop-entry': <'app.test.orvane'>, 'sound-name': <'message-new-instant'>}, -1)"});
}

TEST_F(NotifierTest, WithoutADesktopEntryTheProductNameIsSentAndLaterAttemptsDoNotRetry) {
  MockDaemon daemon(bus.address());
  auto notifier = make_desktop_notifier("orvane", test_bus);
  EXPECT_EQ(notifier->attribute("app.test.orvane"), AttributionOutcome::failed);
  install_desktop_entry("app.test.orvane");
  // Installing the entry after a failed attempt changes nothing: attribution is not tried again,
  // so both Notify calls below send an empty app_icon and no desktop-entry hint.
  EXPECT_EQ(notifier->attribute("app.test.orvane"), AttributionOutcome::already_made);

  deliver_in_background(*notifier, {"Plain", "", "", std::nullopt});
  deliver_in_background(*notifier, {"Named", "", "text", std::string("bell")});
  // No sound (std::nullopt) becomes suppress-sound true, while a named sound becomes a sound-name
  // hint.
  EXPECT_EQ(daemon.calls_of("Notify"),
            (std::vector<std::string>{
                "('orvane', 0, '', 'Plain', '', ['default', ''], {'suppress-sound': <true>}, -1)",
                "('orvane', 0, '', 'Named', 'text', ['default', ''], {'sound-name': <'bell'>}, -1)"}));
}

TEST_F(NotifierTest, TwoEqualRequestsGiveTwoNotifications) {
  MockDaemon daemon(bus.address());
  auto notifier = make_desktop_notifier("orvane", test_bus);
  (void)notifier->attribute("app.test.not-installed");
  const DeliveryRequest same{"Same", "", "same", std::nullopt};
  std::atomic<int> finished{0};
  // Both threads call deliver on the same notifier at once, so the notifier must take concurrent
  // deliveries.
  std::thread first([&] {
    notifier->deliver(same);
    ++finished;
  });
  std::thread second([&] {
    notifier->deliver(same);
    ++finished;
  });
  EXPECT_TRUE(pump_until([&] { return finished == 2; }));
  first.join();
  second.join();
  const auto notifies = daemon.calls_of("Notify");
  ASSERT_EQ(notifies.size(), 2u);
  EXPECT_EQ(notifies[0], notifies[1]);  // identical calls, neither replacing the other (replaces_id 0)

  // Both are tracked on their own: clicking each one closes that one.
  int presented = 0;
  notifier->set_present_window([&](const std::string&) { ++presented; });
  // The mock hands out ids 1 and 2 in order, as the two CloseNotification calls below confirm.
  daemon.emit("ActionInvoked", "us", g_variant_new("(us)", 1u, "default"));
  daemon.emit("ActionInvoked", "us", g_variant_new("(us)", 2u, "default"));
  EXPECT_TRUE(pump_until([&] { return daemon.calls_of("CloseNotification").size() == 2; }));
  EXPECT_EQ(daemon.calls_of("CloseNotification"), (std::vector<std::string>{"(1,)", "(2,)"}));
  EXPECT_EQ(presented, 2);
}

TEST_F(NotifierTest, AClickClosesAndPresentsADismissalOnlyForgets) {
  MockDaemon daemon(bus.address());
  auto notifier = make_desktop_notifier("orvane", test_bus);
  (void)notifier->attribute("app.test.not-installed");
  std::vector<std::string> presented;
  // Starts true and is ANDed with each callback's check, so a single call off the main thread
  // makes it false.
  bool presented_on_main = true;
  notifier->set_present_window([&](const std::string& token) {
    presented.push_back(token);
    presented_on_main = presented_on_main && on_main_thread();
  });
  // Deliveries run one after the other, which makes the server ids 1 and 2 predictable.
  deliver_in_background(*notifier, {"Clicked", "", "", std::nullopt});    // server id 1
  deliver_in_background(*notifier, {"Dismissed", "", "", std::nullopt});  // server id 2

  // Signals are broadcast: one about another client's notification is not ours.
  daemon.emit("ActionInvoked", "us", g_variant_new("(us)", 77u, "default"));
  // The token arrives before the click and is the one passed to the present callback for id 1.
  daemon.emit("ActivationToken", "us", g_variant_new("(us)", 1u, "token-for-1"));
  daemon.emit("ActionInvoked", "us", g_variant_new("(us)", 1u, "default"));
  EXPECT_TRUE(pump_until([&] { return !presented.empty(); }));
  EXPECT_EQ(presented, std::vector<std::string>{"token-for-1"});
  EXPECT_TRUE(presented_on_main);
  EXPECT_TRUE(pump_until([&] { return !daemon.calls_of("CloseNotification").empty(); }));
  EXPECT_EQ(daemon.calls_of("CloseNotification"), std::vector<std::string>{"(1,)"});

  // Dismissed by the user (reason 2): already gone from the desktop, so nothing to close, and a
  // later click report for it is no longer ours.
  daemon.emit("NotificationClosed", "uu", g_variant_new("(uu)", 2u, 2u));
  daemon.emit("ActionInvoked", "us", g_variant_new("(us)", 2u, "default"));
  // Gives any wrong reaction to the late click time to show before nothing new is expected.
  pump_for(300ms);
  EXPECT_EQ(presented.size(), 1u);
  EXPECT_EQ(daemon.calls_of("CloseNotification"), std::vector<std::string>{"(1,)"});
}

// The parameter is StalledServer's silent flag: false answers GetCapabilities but holds Notify,
// true holds every call.
class StalledServerTest : public NotifierTest, public ::testing::WithParamInterface<bool> {};

TEST_P(StalledServerTest, DeliveryGivesUpAfterTwoSecondsWithoutBlockingTheMainThread) {
  StalledServer server(bus.address(), GetParam());
  auto notifier = make_desktop_notifier("orvane", test_bus);
  (void)notifier->attribute("app.test.not-installed");
  int ticks = 0;
  const guint ticker = g_timeout_add(
      50,
      [](gpointer data) -> gboolean {
        ++*static_cast<int*>(data);
        return G_SOURCE_CONTINUE;
      },
      &ticks);
  const auto took = deliver_in_background(*notifier, {"Stalled", "", "", std::nullopt});
  g_source_remove(ticker);
  EXPECT_GE(took, 2000ms);
  EXPECT_LT(took, 2500ms);
  // A 50 ms timer over at least 2000 ms of pumping gives about 40 ticks, so 30 allows for
  // scheduling slack.
  EXPECT_GE(ticks, 30) << "the main loop must keep running while a delivery waits";
  EXPECT_FALSE(server.received.empty()) << "the delivery never reached the server";
  // A silent server also holds GetCapabilities, so the notifier may never get as far as Notify;
  // the exact sequence is checked only for the answering server.
  if (!GetParam()) {
    EXPECT_EQ(server.received, (std::vector<std::string>{"GetCapabilities", "Notify"}));
  }
}

INSTANTIATE_TEST_SUITE_P(Servers, StalledServerTest, ::testing::Values(false, true), [](const auto& info) {
  return info.param ? "AnswersNothing" : "NeverConfirmsNotify";
});

TEST_F(NotifierTest, NoServerOnTheBusCostsADeliveryAtMostItsWait) {
  auto notifier = make_desktop_notifier("orvane", test_bus);
  (void)notifier->attribute("app.test.not-installed");
  // No mock or stalled server is made here, and the private bus has no activatable services, so
  // the name stays unowned.
  ASSERT_FALSE(name_has_owner(test_bus, server_name));
  const auto took = deliver_in_background(*notifier, {"Nobody", "", "", std::nullopt});
  EXPECT_LE(took, 2300ms);
}

}  // namespace
}  // namespace orvane::notifications
