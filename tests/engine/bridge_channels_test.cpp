// Channels in the real engine: a command streams messages, bytes and a large text to a page-side
// channel and ends it; the page hands them on in index order whatever order they come in.
#include <gtest/gtest.h>

#include "engine/bridge_harness.hpp"

namespace orvane::testing {
namespace {

// plugin:image|rgba with count 5 sends five {n} messages, then the bytes 1, 2, 3, then a
// 102400-character string, and then ends the channel, which removes its callback. The page polls
// up to 200 × 20 ms for seven items and then waits another 100 ms, so that an eighth item would
// show in count. A channel given as the string 'CHANNEL:1' is rejected with "invalid channel
// string".
TEST(BridgeChannels, ACommandStreamsInOrderAndEnds) {
  BridgeHarness harness;
  harness.load_local(harness.view());
  const Json result = run_js(harness.view(), R"(
    const { Channel } = window.__ORVANE__.core
    const received = []
    const channel = new Channel((message) => received.push(message))
    await window.__ORVANE_INTERNALS__.invoke('plugin:image|rgba', { channel, count: 5 })
    for (let i = 0; i < 200 && received.length < 7; ++i) await new Promise((resolve) => setTimeout(resolve, 20))
    await new Promise((resolve) => setTimeout(resolve, 100))
    return {
      numbers: received.slice(0, 5),
      bytes: received[5] instanceof ArrayBuffer ? Array.from(new Uint8Array(received[5])) : String(received[5]),
      large: typeof received[6] === 'string' ? received[6].length : String(received[6]),
      count: received.length,
      stillRegistered: window.__ORVANE_INTERNALS__.callbacks.has(channel.id),
      badArgument: await window.__ORVANE_INTERNALS__.invoke('plugin:image|rgba', { channel: 'CHANNEL:1' }).catch((e) => e),
    }
  )");
  EXPECT_EQ(result["numbers"], (Json{{{"n", 0}}, {{"n", 1}}, {{"n", 2}}, {{"n", 3}}, {{"n", 4}}}));
  EXPECT_EQ(result["bytes"], (Json{1, 2, 3}));
  EXPECT_EQ(result["large"], 100 * 1024);
  EXPECT_EQ(result["count"], 7);
  EXPECT_EQ(result["stillRegistered"], false);
  EXPECT_EQ(result["badArgument"], "invalid channel string");
}

// Items are delivered only from the next expected index. When 2, an end at 4 and 1 arrive first,
// nothing is delivered (""). When 0 arrives, a, b and c flush ("abc"). A second item at index 1 is
// not delivered. Item 3 adds d, and because the end at index 4 is then next, the channel
// unregisters. A fresh channel that gets its end at index 0 unregisters at once. A channel
// serialises as '__CHANNEL__:' followed by its id.
TEST(BridgeChannels, OutOfOrderItemsAreHeldBackAndAnEarlyEndWaitsForThem) {
  BridgeHarness harness;
  harness.load_local(harness.view());
  const Json result = run_js(harness.view(), R"(
    const internals = window.__ORVANE_INTERNALS__
    const received = []
    const channel = new window.__ORVANE__.core.Channel((message) => received.push(message))
    const send = (item) => internals.runCallback(channel.id, item)
    const steps = []
    send({ index: 2, message: 'c' })
    send({ index: 4, end: true })
    send({ index: 1, message: 'b' })
    steps.push(received.join(''))
    send({ index: 0, message: 'a' })
    steps.push(received.join(''))
    send({ index: 1, message: 'again' })
    send({ index: 3, message: 'd' })
    steps.push(received.join(''), internals.callbacks.has(channel.id))

    const second = new window.__ORVANE__.core.Channel(() => {})
    internals.runCallback(second.id, { index: 0, end: true })
    steps.push(internals.callbacks.has(second.id))
    return { steps, serialised: JSON.stringify({ channel }) === JSON.stringify({ channel: '__CHANNEL__:' + channel.id }) }
  )");
  EXPECT_EQ(result["steps"], (Json{"", "abc", "abcd", false, false}));
  EXPECT_EQ(result["serialised"], true);
}

}  // namespace
}  // namespace orvane::testing
