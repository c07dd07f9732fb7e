// The notifier's toolkit-free parts: identifiers, the pending table and its bounded wait,
// once-per-process attribution, and how a request becomes the freedesktop Notify arguments.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <regex>
#include <set>
#include <thread>
#include <vector>

#include "notifications/attribution.hpp"
#include "notifications/desktop_notifier.hpp"
#include "notifications/freedesktop_notify.hpp"
#include "notifications/notification_id.hpp"
#include "notifications/pending_deliveries.hpp"

namespace orvane::notifications {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Draws a random id and unwraps it with value(). This assumes the draw succeeds.
NotificationId fresh_id() { return NotificationId::random().value(); }

// Each of 256 draws must match the lowercase canonical layout and carry version 4 and variant bits
// 10. Each must also parse back to an equal id, and no two draws may share the same text.
TEST(NotificationId, IsAVersion4UuidThatRoundTripsThroughItsText) {
  const std::regex form("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
  std::set<std::string> seen;
  for (int i = 0; i < 256; ++i) {
    const NotificationId id = fresh_id();
    const std::string text = id.text();
    ASSERT_TRUE(std::regex_match(text, form)) << text;
    // The high nibble of byte 6 holds the version, which must be 4.
    EXPECT_EQ(id.bytes()[6] >> 4, 4);
    // The top two bits of byte 8 hold the variant, binary 10 or 2. This is why the fourth group of
    // the text starts with 8, 9, a or b.
    EXPECT_EQ(id.bytes()[8] >> 6, 2);
    EXPECT_EQ(NotificationId::parse(text), id);
    seen.insert(text);
  }
  EXPECT_EQ(seen.size(), 256u);
}

// Upper-case hex is accepted and printed back in lower case. The rejected texts are empty,
// unhyphenated, one digit short, one digit long, wrong-separator, non-hex and brace-wrapped.
TEST(NotificationId, ParsesOnlyTheCanonicalForm) {
  const auto id = NotificationId::parse("6F1C2A3E-8B9D-4E0F-A1B2-C3D4E5F60718");
  ASSERT_TRUE(id);
  EXPECT_EQ(id->text(), "6f1c2a3e-8b9d-4e0f-a1b2-c3d4e5f60718");
  for (const char* bad : {"", "6f1c2a3e8b9d4e0fa1b2c3d4e5f60718", "6f1c2a3e-8b9d-4e0f-a1b2-c3d4e5f6071",
                          "6f1c2a3e-8b9d-4e0f-a1b2-c3d4e5f607189", "6f1c2a3e-8b9d-4e0f-a1b2_c3d4e5f60718",
                          "6f1c2a3g-8b9d-4e0f-a1b2-c3d4e5f60718", "{6f1c2a3e-8b9d-4e0f-a1b2-c3d4e5f607}"})
    EXPECT_FALSE(NotificationId::parse(bad)) << bad;
}

// A confirmation arriving 50 ms into a 5 s wait must end the wait early with true. The wait must
// also remove the entry.
TEST(PendingDeliveries, AConfirmationWakesTheWaiterAtOnce) {
  PendingDeliveries pending;
  const NotificationId id = fresh_id();
  pending.insert(id);
  std::thread confirmer([&] {
    std::this_thread::sleep_for(50ms);
    EXPECT_TRUE(pending.mark_delivered(id));
  });
  const auto start = Clock::now();
  EXPECT_TRUE(pending.wait_and_remove(id, 5s));
  const auto waited = Clock::now() - start;
  confirmer.join();
  EXPECT_LT(waited, 1s);  // woken, not timed out
  EXPECT_FALSE(pending.contains(id));
  EXPECT_FALSE(pending.mark_delivered(id));  // a late report for a finished delivery is ignored
}

// A wait that is never confirmed returns false after at least its 300 ms limit and in under a
// second. It still removes the entry.
TEST(PendingDeliveries, AnUnconfirmedWaitEndsAtItsLimitAndRemovesTheEntry) {
  PendingDeliveries pending;
  const NotificationId waiting = fresh_id(), other = fresh_id();
  pending.insert(waiting);
  EXPECT_FALSE(pending.mark_delivered(other));  // reports for ids that are not pending match nothing
  const auto start = Clock::now();
  EXPECT_FALSE(pending.wait_and_remove(waiting, 300ms));
  const auto waited = Clock::now() - start;
  EXPECT_GE(waited, 300ms);
  EXPECT_LT(waited, 1s);
  EXPECT_FALSE(pending.contains(waiting));
}

// Four threads wait on four ids, and only ids[2] is confirmed. Exactly one wait therefore succeeds
// while the other three run out their limits.
TEST(PendingDeliveries, WaitersOnDifferentIdsRunSideBySide) {
  PendingDeliveries pending;
  std::vector<NotificationId> ids;
  for (int i = 0; i < 4; ++i) ids.push_back(fresh_id());
  for (const auto& id : ids) pending.insert(id);
  std::atomic<int> confirmed{0};
  const auto start = Clock::now();
  std::vector<std::thread> waiters;
  for (const auto& id : ids)
    waiters.emplace_back([&, id] { confirmed += pending.wait_and_remove(id, 400ms) ? 1 : 0; });
  std::this_thread::sleep_for(50ms);
  EXPECT_TRUE(pending.mark_delivered(ids[2]));
  for (auto& waiter : waiters) waiter.join();
  EXPECT_EQ(confirmed, 1);
  // Four waits of 400 ms in parallel, not one after another.
  EXPECT_LT(Clock::now() - start, 1200ms);
}

// Runs once with the lookup reporting the app installed and once not. The first attribute call
// does the one lookup and decides the outcome. Later calls report already_made without looking up
// again, whatever identifier they pass. identifier() is set only after a lookup that found the
// app.
TEST(Attribution, TheFirstAttemptDecidesForTheWholeProcess) {
  for (bool installed : {true, false}) {
    int lookups = 0;
    Attribution attribution([&](std::string_view identifier) {
      ++lookups;
      EXPECT_EQ(identifier, "app.example.first");
      return installed;
    });
    // Before any attempt, no identifier is set.
    EXPECT_EQ(attribution.identifier(), std::nullopt);
    EXPECT_EQ(attribution.attribute("app.example.first"),
              installed ? AttributionOutcome::attributed : AttributionOutcome::failed);
    EXPECT_EQ(attribution.attribute("app.example.second"), AttributionOutcome::already_made);
    EXPECT_EQ(attribution.attribute("app.example.first"), AttributionOutcome::already_made);
    EXPECT_EQ(lookups, 1) << "a later call must not retry";
    EXPECT_EQ(attribution.identifier(),
              installed ? std::optional<std::string>("app.example.first") : std::nullopt);
  }
}

// Six threads call attribute while the single lookup sleeps for 200 ms. Exactly one caller gets
// attributed and five get already_made. Every caller must already see the lookup finished and the
// identifier set when it returns, so the others block until the attempt ends.
TEST(Attribution, ConcurrentFirstCallersWaitForTheOneAttempt) {
  std::atomic<int> lookups{0};
  std::atomic<bool> lookup_done{false};
  Attribution attribution([&](std::string_view) {
    ++lookups;
    std::this_thread::sleep_for(200ms);
    lookup_done = true;
    return true;
  });
  std::vector<AttributionOutcome> outcomes(6);
  std::vector<bool> saw_result(6);
  std::vector<std::thread> callers;
  for (std::size_t i = 0; i < outcomes.size(); ++i)
    callers.emplace_back([&, i] {
      outcomes[i] = attribution.attribute("app.example.concurrent");
      // Records whether this caller returned only after the lookup had completed and the
      // identifier was visible.
      saw_result[i] = lookup_done && attribution.identifier() == "app.example.concurrent";
    });
  for (auto& caller : callers) caller.join();
  EXPECT_EQ(lookups, 1);
  EXPECT_EQ(std::count(outcomes.begin(), outcomes.end(), AttributionOutcome::attributed), 1);
  EXPECT_EQ(std::count(outcomes.begin(), outcomes.end(), AttributionOutcome::already_made), 5);
  EXPECT_EQ(std::count(saw_result.begin(), saw_result.end(), true), 6)
      << "a caller returned before the attempt ended";
}

using Hints = std::vector<std::pair<std::string, NotifyHintValue>>;

// Each case composes a center notification from the request under a fixed id text. That
// notification, the sender and the markup flag are then turned into the freedesktop Notify
// arguments.
TEST(FreedesktopNotify, ComposesTheNotifyArgumentsFromADelivery) {
  const SenderIdentity attributed{"orvane", "app.vandrel.orvane"};
  const SenderIdentity unattributed{"orvane", std::nullopt};
  const std::vector<std::string> default_action{"default", ""};
  struct Case {
    const char* name;
    DeliveryRequest request;
    SenderIdentity sender;
    bool markup;
    NotifyArguments expected;
  };
  // Expected arguments follow Notify's order: app name, replaces id 0, icon, summary, body,
  // actions, hints and timeout -1. The icon and the desktop-entry hint come from the sender's
  // identifier only when it is present. The default sound name becomes "message-new-instant",
  // another sound name becomes sound-name, and a missing or empty sound becomes suppress-sound. A
  // subtitle goes ahead of the body on its own line. With markup on, only the body is escaped.
  const std::vector<Case> cases = {
      {"default sound, attributed",
       {"Title", "", "Body", std::string("NSUserNotificationDefaultSoundName")},
       attributed,
       false,
       {"orvane", 0, "app.vandrel.orvane", "Title", "Body", default_action,
        Hints{{"desktop-entry", std::string("app.vandrel.orvane")},
              {"sound-name", std::string("message-new-instant")}},
        -1}},
      {"named sound, unattributed",
       {"T", "", "B", std::string("bell")},
       unattributed,
       false,
       {"orvane", 0, "", "T", "B", default_action, Hints{{"sound-name", std::string("bell")}}, -1}},
      {"no sound is silent",
       {"T", "", "B", std::nullopt},
       unattributed,
       false,
       {"orvane", 0, "", "T", "B", default_action, Hints{{"suppress-sound", true}}, -1}},
      {"empty sound is silent",
       {"T", "", "B", std::string()},
       unattributed,
       false,
       {"orvane", 0, "", "T", "B", default_action, Hints{{"suppress-sound", true}}, -1}},
      {"subtitle leads the body",
       {"T", "Sub", "B", std::nullopt},
       unattributed,
       false,
       {"orvane", 0, "", "T", "Sub\nB", default_action, Hints{{"suppress-sound", true}}, -1}},
      {"subtitle alone",
       {"T", "Sub", "", std::nullopt},
       unattributed,
       false,
       {"orvane", 0, "", "T", "Sub", default_action, Hints{{"suppress-sound", true}}, -1}},
      {"empty title and body",
       {"", "", "", std::nullopt},
       unattributed,
       false,
       {"orvane", 0, "", "", "", default_action, Hints{{"suppress-sound", true}}, -1}},
      {"page text shown as written where the server reads markup",
       {"<b>T</b>", "", "a & b <i>c</i>", std::nullopt},
       unattributed,
       true,
       {"orvane", 0, "", "<b>T</b>", "a &amp; b &lt;i&gt;c&lt;/i&gt;", default_action,
        Hints{{"suppress-sound", true}}, -1}},
      {"no escaping for a plain-text server",
       {"T", "", "a & b <i>c</i>", std::nullopt},
       unattributed,
       false,
       {"orvane", 0, "", "T", "a & b <i>c</i>", default_action, Hints{{"suppress-sound", true}}, -1}},
  };
  for (const auto& c : cases) {
    const CenterNotification notification =
        DesktopNotifier::compose("6f1c2a3e-8b9d-4e0f-a1b2-c3d4e5f60718", c.request);
    // The composed notification keeps the given id text unchanged as its identifier.
    EXPECT_EQ(notification.identifier, "6f1c2a3e-8b9d-4e0f-a1b2-c3d4e5f60718") << c.name;
    EXPECT_EQ(make_notify_arguments(c.sender, notification, c.markup), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace orvane::notifications
