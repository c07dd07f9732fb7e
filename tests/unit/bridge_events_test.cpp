// Events: the name rule, targets, who an emission reaches, and the event group's commands.
#include <glib.h>

#include <mutex>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "bridge/event_group.hpp"

namespace orvane::bridge {
namespace {

using Kind = EventTarget::Kind;

// Valid names use only ASCII letters, digits and the marks - / : _. A space, a dot, a non-ASCII
// letter, a newline or an emoji each make a name invalid.
TEST(BridgeEventName, OnlyLettersDigitsAndFourMarks) {
  for (const char* name : {"a", "orvane://resize", "A-b_c:d/9"})
    EXPECT_TRUE(is_valid_event_name(name)) << name;
  for (const char* name : {"has space", "dot.ted", "ü", "a\n", "emoji😀"})
    EXPECT_FALSE(is_valid_event_name(name)) << name;
}

// null means any target, and a bare string means AnyLabel with that label. Objects name their kind
// exactly as written; every kind except Any and App needs a label. A number, a labelled kind
// without its label, an unknown kind and an empty object are all refused.
TEST(BridgeEventTarget, ParsesEveryKindAndTheShortForms) {
  EXPECT_EQ(parse_event_target(nullptr).value(), EventTarget::any());
  EXPECT_EQ(parse_event_target("main").value(), (EventTarget{Kind::any_label, "main"}));
  EXPECT_EQ(parse_event_target(Json{{"kind", "Any"}}).value(), EventTarget::any());
  EXPECT_EQ(parse_event_target(Json{{"kind", "App"}}).value(), (EventTarget{Kind::app, ""}));
  EXPECT_EQ(parse_event_target(Json{{"kind", "AnyLabel"}, {"label", "x"}}).value(),
            (EventTarget{Kind::any_label, "x"}));
  EXPECT_EQ(parse_event_target(Json{{"kind", "Window"}, {"label", "x"}}).value(),
            (EventTarget{Kind::window, "x"}));
  EXPECT_EQ(parse_event_target(Json{{"kind", "Webview"}, {"label", "x"}}).value(),
            (EventTarget{Kind::webview, "x"}));
  EXPECT_EQ(parse_event_target(Json{{"kind", "WebviewWindow"}, {"label", "x"}}).value(),
            (EventTarget{Kind::webview_window, "x"}));
  for (const Json& bad :
       {Json(3), Json{{"kind", "Window"}}, Json{{"kind", "Elsewhere"}, {"label", "x"}}, Json::object()})
    EXPECT_FALSE(parse_event_target(bad)) << bad;
}

// Page 1 has three "e" listeners: one with an Any filter, one filtering for window "other" and one
// filtering for App. Page 2 has a single Any listener. The "unrelated" listener must never appear
// in the results for "e".
TEST(BridgeEventHub, EmissionsReachListenersByTheirPlaceOrTheirFilter) {
  EventHub hub;
  const ListenerPage main_page{1, "main", "main"};
  const ListenerPage other_page{2, "other", "other-view"};
  const auto main_any = hub.listen(main_page, "e", EventTarget::any());
  const auto other_any = hub.listen(other_page, "e", EventTarget::any());
  const auto main_wants_other = hub.listen(main_page, "e", EventTarget::window("other"));
  const auto main_wants_app = hub.listen(main_page, "e", EventTarget{Kind::app, ""});
  hub.listen(main_page, "unrelated", EventTarget::any());

  // Flattens the route result into pairs of page id and listener ids, keeping the order the hub
  // returns.
  const auto reached = [&](const EventTarget& target) {
    std::vector<std::pair<std::uint64_t, std::vector<std::uint32_t>>> out;
    for (const auto& delivery : hub.route("e", target)) out.emplace_back(delivery.page_id, delivery.ids);
    return out;
  };
  using Reached = std::vector<std::pair<std::uint64_t, std::vector<std::uint32_t>>>;
  // An Any emission reaches every listener of "e" whatever its filter, grouped per page.
  EXPECT_EQ(reached(EventTarget::any()),
            (Reached{{1, {main_any, main_wants_other, main_wants_app}}, {2, {other_any}}}));
  // A labelled target reaches listeners whose page has that label and whose filter is Any. It also
  // reaches listeners whose filter names that same target, as window("other") shows: page 2 by its
  // place, then page 1 by its filter. The webview kind matches the webview label "other-view", not
  // the window label. App reaches only the App filter.
  EXPECT_EQ(reached(EventTarget{Kind::any_label, "main"}), (Reached{{1, {main_any}}}));
  EXPECT_EQ(reached(EventTarget::window("other")), (Reached{{2, {other_any}}, {1, {main_wants_other}}}));
  EXPECT_EQ(reached(EventTarget{Kind::webview, "other-view"}), (Reached{{2, {other_any}}}));
  EXPECT_EQ(reached(EventTarget{Kind::webview, "other"}), Reached{});
  EXPECT_EQ(reached(EventTarget{Kind::app, ""}), (Reached{{1, {main_wants_app}}}));
  EXPECT_EQ(reached(EventTarget{Kind::any_label, "nobody"}), Reached{});
}

// Removing a listener takes the page id, the event name and the listener id together, and a
// mismatch in either of the first two leaves it in place. forget_page removes every listener of
// that page.
TEST(BridgeEventHub, ListenersGoWithTheirPageAndOnlyTheirPageRemovesThem) {
  EventHub hub;
  const auto first = hub.listen({1, "main", "main"}, "e", EventTarget::any());
  const auto second = hub.listen({2, "main", "main"}, "e", EventTarget::any());
  hub.unlisten(2, "e", first);  // another document cannot remove it
  hub.unlisten(1, "f", first);  // nor can a different event name
  ASSERT_EQ(hub.route("e", EventTarget::any()).size(), 2u);
  hub.forget_page(1);
  const auto left = hub.route("e", EventTarget::any());
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].ids, std::vector<std::uint32_t>{second});
  hub.unlisten(2, "e", second);
  EXPECT_TRUE(hub.route("e", EventTarget::any()).empty());
}

// Records what would go into pages.
class RecordingOutlet final : public PageOutlet {
 public:
  // Appends under the lock, so deliveries made from another thread do not interleave with each
  // other.
  void deliver_event(std::uint64_t page_id, Json event, std::vector<std::uint32_t> ids) override {
    std::lock_guard guard(lock);
    events.push_back({page_id, std::move(event), std::move(ids)});
  }
  void deliver_channel_item(std::uint64_t, std::uint32_t, Json) override {}
  void deliver_channel_reference(std::uint64_t, std::uint32_t, std::uint64_t, std::uint64_t) override {}

  struct Event {
    std::uint64_t page_id;
    Json event;
    std::vector<std::uint32_t> ids;
  };
  std::mutex lock;
  std::vector<Event> events;
};

// Runs `word` with `arguments` on the group from page `page_id` in window "main" and waits for
// the answer, which arrives on this (the main) thread.
Reply run(EventGroup& group, const std::string& word, Payload arguments, std::uint64_t page_id = 1) {
  // The caller is window and webview "main" from the local origin on page page_id, which is what
  // the event group uses as the listener's place.
  Command command;
  command.word = word;
  command.arguments = std::move(arguments);
  command.caller =
      CallContext{"main", "main", {permissions::OriginKind::local, "orvane://localhost"}, page_id};
  std::optional<Reply> reply;
  const bool handled = group.handle(command, Answer([&](Reply answer) { reply = std::move(answer); }));
  EXPECT_TRUE(handled);
  const gint64 deadline = g_get_monotonic_time() + 5 * G_USEC_PER_SEC;
  while (!reply && g_get_monotonic_time() < deadline) g_main_context_iteration(nullptr, FALSE);
  // When nothing arrives in time, a failed reply stands in for the answer, so the assertions fail
  // instead of the test throwing on an empty optional.
  return reply.value_or(Reply{false, Json("no answer")});
}

// The listen reply is the new listener id. An emission to label "other" reaches nobody. The one to
// "main" arrives as {event, payload} with that id, without the handler value. After unlisten, a
// plain emit delivers nothing more.
TEST(BridgeEventGroup, ListenEmitToAndUnlistenRoundTrip) {
  auto hub = std::make_shared<EventHub>();
  auto outlet = std::make_shared<RecordingOutlet>();
  EventGroup group(hub, outlet);

  const Reply listened =
      run(group, "listen", Json{{"event", "chat:new"}, {"target", "main"}, {"handler", 99}});
  ASSERT_TRUE(listened.success);
  const auto event_id = std::get<Json>(listened.body).get<std::uint32_t>();

  ASSERT_TRUE(
      run(group, "emit_to",
          Json{{"target", {{"kind", "AnyLabel"}, {"label", "other"}}}, {"event", "chat:new"}, {"payload", 1}})
          .success);
  // emit_to still succeeds when it reaches no listener.
  EXPECT_TRUE(outlet->events.empty());
  ASSERT_TRUE(run(group, "emit_to",
                  Json{{"target", {{"kind", "AnyLabel"}, {"label", "main"}}},
                       {"event", "chat:new"},
                       {"payload", {{"n", 2}}}})
                  .success);
  ASSERT_EQ(outlet->events.size(), 1u);
  EXPECT_EQ(outlet->events[0].page_id, 1u);
  EXPECT_EQ(outlet->events[0].event, (Json{{"event", "chat:new"}, {"payload", {{"n", 2}}}}));
  EXPECT_EQ(outlet->events[0].ids, std::vector<std::uint32_t>{event_id});

  ASSERT_TRUE(run(group, "unlisten", Json{{"event", "chat:new"}, {"eventId", event_id}}).success);
  ASSERT_TRUE(run(group, "emit", Json{{"event", "chat:new"}}).success);
  EXPECT_EQ(outlet->events.size(), 1u);
}

// Every argument fault answers with a failed reply whose body is the exact text. A missing key, a
// wrong type, a bad target kind, a bad event name and a bytes payload each have their own wording.
TEST(BridgeEventGroup, ArgumentFaultsAnswerWithTheirTexts) {
  EventGroup group(std::make_shared<EventHub>(), std::make_shared<RecordingOutlet>());
  struct Case {
    const char* word;
    Payload arguments;
    std::string text;
  };
  const Case cases[] = {
      {"listen", Json{{"event", "has space"}, {"handler", 1}},
       "Event name must include only alphanumeric characters, `-`, `/`, `:` and `_`."},
      {"emit", Json{{"event", "a.b"}},
       "Event name must include only alphanumeric characters, `-`, `/`, `:` and `_`."},
      {"listen", Json{{"handler", 1}}, "command listen missing required key event"},
      {"listen", Json{{"event", "e"}}, "command listen missing required key handler"},
      {"listen", Json{{"event", 5}, {"handler", 1}},
       "invalid args `event` for command `listen`: expected a string"},
      {"unlisten", Json{{"event", "e"}, {"eventId", -1}},
       "invalid args `eventId` for command `unlisten`: expected an unsigned 32-bit integer"},
      {"emit_to", Json{{"event", "e"}, {"target", {{"kind", "Nowhere"}}}},
       "invalid args `target` for command `emit_to`: unknown event target kind \"Nowhere\""},
      {"emit", Bytes{1}, "command emit expected a value for key event but the IPC call used a bytes payload"},
  };
  for (const auto& c : cases) {
    const Reply reply = run(group, c.word, c.arguments);
    EXPECT_FALSE(reply.success) << c.text;
    EXPECT_EQ(std::get<Json>(reply.body), c.text);
  }
  // A word the group does not know makes handle return false, and the answer is never called.
  Command unknown;
  unknown.word = "broadcast";
  EXPECT_FALSE(group.handle(unknown, Answer([](Reply) {})));
}

}  // namespace
}  // namespace orvane::bridge
