// Events in the real engine: listen / emit / unlisten through the page API, emitting to a label,
// the name rule, and ShellEvents from the window itself.
#include <gtest/gtest.h>

#include <string>

#include "engine/bridge_harness.hpp"

namespace orvane::testing {
namespace {

// Five calls are made: listen, emit, unlisten, emit again, plus the wait. The second emit must not
// arrive within 300 ms. The event's listener table must be empty afterwards.
TEST(BridgeEvents, ListenEmitUnlistenRoundTrip) {
  BridgeHarness harness;
  harness.load_local(harness.view());
  const Json result = run_js(harness.view(), R"(
    const { event } = window.__ORVANE__
    const received = []
    const waitFor = async (count) => {
      for (let i = 0; i < 100 && received.length < count; ++i) await new Promise((resolve) => setTimeout(resolve, 20))
    }
    const unlisten = await event.listen('chat:new-message', (e) => received.push(e))
    await event.emit('chat:new-message', { text: 'hello' })
    await waitFor(1)
    await unlisten()
    await event.emit('chat:new-message', { text: 'after' })
    await new Promise((resolve) => setTimeout(resolve, 300))
    const left = window.__internal_unstable_listeners_object_id__['chat:new-message']
    return { received, leftListeners: Object.keys(left ?? {}).length, registered: window.__ORVANE_INTERNALS__.callbacks.size }
  )");
  ASSERT_EQ(result["received"].size(), 1u) << result;
  EXPECT_EQ(result["received"][0]["event"], "chat:new-message");
  EXPECT_EQ(result["received"][0]["payload"], (Json{{"text", "hello"}}));
  // Each delivered event carries a numeric id that is not negative, along with its name and
  // payload.
  EXPECT_TRUE(result["received"][0]["id"].is_number_unsigned());
  EXPECT_EQ(result["leftListeners"], 0);
  // Nothing left behind: no handler and no one-shot callback of the five calls.
  EXPECT_EQ(result["registered"], 0);
}

// Both web views load local pages and listen for 'note'. A string target reaches only the web view
// with that label. A Webview target with label main reaches only the first view. A Window target
// that matches no window reaches nobody, and its emit still resolves. A Window target of main
// reaches both views, because both sit in that window.
TEST(BridgeEvents, EmitToALabelReachesOnlyThatWebViewsPage) {
  BridgeHarness harness;
  // A second web view in the main window: the grants cover window "main" whatever the web view.
  WebKitWebView* other = harness.add_view(harness.window(), "main", "second");
  harness.load_local(harness.view());
  harness.load_local(other);
  const char* listen = R"(
    window.__received = []
    await window.__ORVANE__.event.listen('note', (e) => window.__received.push(e.payload))
    return true
  )";
  ASSERT_EQ(run_js(harness.view(), listen), true);
  ASSERT_EQ(run_js(other, listen), true);
  ASSERT_EQ(run_js(harness.view(), R"(
    const { event } = window.__ORVANE__
    await event.emitTo('second', 'note', 'to second by label')
    await event.emitTo({ kind: 'Webview', label: 'main' }, 'note', 'to the first web view')
    await event.emitTo({ kind: 'Window', label: 'nobody' }, 'note', 'to nobody')
    await event.emitTo({ kind: 'Window', label: 'main' }, 'note', 'to both')
    return true
  )"),
            true);
  // Polls up to 50 × 20 ms for a first item, then waits another 200 ms so that later and stray
  // items arrive before the list is read.
  const auto received = [](WebKitWebView* view) {
    return run_js(view, R"(
      for (let i = 0; i < 50 && window.__received.length === 0; ++i) await new Promise((resolve) => setTimeout(resolve, 20))
      await new Promise((resolve) => setTimeout(resolve, 200))
      return window.__received
    )");
  };
  EXPECT_EQ(received(harness.view()), (Json{"to the first web view", "to both"}));
  EXPECT_EQ(received(other), (Json{"to second by label", "to both"}));
}

// Both calls are rejected with the name-rule text, because a space and '.' fall outside letters,
// digits, -, /, : and _. A callbacks size of 0 shows that a refused listen leaves no handler
// behind.
TEST(BridgeEvents, BadEventNameIsRejectedWithItsText) {
  BridgeHarness harness;
  harness.load_local(harness.view());
  const Json result = run_js(harness.view(), R"(
    const { event } = window.__ORVANE__
    const failure = (promise) => promise.then(() => 'accepted', (error) => error)
    return [await failure(event.listen('two words', () => {})), await failure(event.emit('a.b', 1)),
            window.__ORVANE_INTERNALS__.callbacks.size]
  )");
  const std::string text = "Event name must include only alphanumeric characters, `-`, `/`, `:` and `_`.";
  EXPECT_EQ(result, (Json{text, text, 0}));
}

// The listener collects resize payloads. The final check expects the logical 640 × 480 multiplied
// by the window widget's scale factor.
TEST(BridgeEvents, ResizingTheWindowReachesAListenerOnALocalPage) {
  BridgeHarness harness;
  harness.load_local(harness.view());
  ASSERT_EQ(run_js(harness.view(), R"(
    window.__sizes = []
    await window.__ORVANE__.window.getCurrentWindow().onResized((e) => window.__sizes.push(e.payload))
    return true
  )"),
            true);
  gtk_window_resize(harness.window(), 640, 480);
  Json sizes;
  ASSERT_TRUE(wait_until([&] {
    sizes = run_js(harness.view(), "return window.__sizes");
    return !sizes.empty() && sizes.back()["width"] == 640;
  })) << sizes;
  const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(harness.window()));
  EXPECT_EQ(sizes.back(), (Json{{"width", 640 * scale}, {"height", 480 * scale}}));
}

// The close-request listener counts each request and calls preventDefault. gtk_window_close must
// reach it exactly once. After a further 0.2 s of pumping, destroy has not fired and the window is
// still visible. The unary + turns the capture-less lambda into a plain function pointer for
// G_CALLBACK.
TEST(BridgeEvents, ACloseRequestListenerKeepsTheWindowOpen) {
  BridgeHarness harness;
  harness.load_local(harness.view());
  bool destroyed = false;
  g_signal_connect(harness.window(), "destroy",
                   G_CALLBACK(+[](GtkWidget*, gpointer flag) { *static_cast<bool*>(flag) = true; }),
                   &destroyed);
  ASSERT_EQ(run_js(harness.view(), R"(
    window.__asked = 0
    await window.__ORVANE__.window.getCurrentWindow().onCloseRequested((request) => { window.__asked++; request.preventDefault() })
    return true
  )"),
            true);
  gtk_window_close(harness.window());
  ASSERT_TRUE(wait_until([&] { return run_js(harness.view(), "return window.__asked") == 1; }));
  pump_for(0.2);
  EXPECT_FALSE(destroyed);
  EXPECT_TRUE(gtk_widget_get_visible(GTK_WIDGET(harness.window())));
}

}  // namespace
}  // namespace orvane::testing
