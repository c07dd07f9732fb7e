// The fallback channel: a page whose content security policy blocks the ipc: scheme moves to
// script messages after its first failed request, warns once, and is judged by where it really
// is: the chat server's page stays remote, a local page keeps its commands.
#include <gtest/gtest.h>

#include <string>

#include "engine/bridge_harness.hpp"

namespace orvane::testing {
namespace {

// The three calls are awaited one after another, so the first one is the call that meets the
// blocked ipc: request, and the later ones follow whatever channel it leaves in place. Only
// warnings that mention ipc: are kept.
const char* three_calls = R"(
  const invoke = window.__ORVANE_INTERNALS__.invoke
  const outcome = (promise) => promise.then((value) => ({ value }), (error) => ({ error }))
  const first = await outcome(invoke('plugin:image|new', { n: 1 }))
  const second = await outcome(invoke('plugin:image|new', { n: 2 }))
  const bytes = await outcome(invoke('plugin:image|from_bytes', new Uint8Array([1, 2, 3])))
  return {
    first, second,
    bytes: bytes.value instanceof ArrayBuffer ? Array.from(new Uint8Array(bytes.value)) : bytes,
    warnings: window.__warnings.filter((text) => text.includes('ipc:')),
  }
)";

// The served page's policy, connect-src 'self', blocks fetches to ipc:. The calls still get
// answers, but each answer is the ACL refusal, so moving to script messages does not make the page
// count as local. Three calls produce one warning.
TEST(BridgeFallback, RemotePageBlockedByItsPolicyIsStillRemote) {
  BridgeHarness harness;
  LocalHttpServer server;
  server.route("/chat", "text/html", "<!doctype html><title>chat</title>", 200,
               {{"Content-Security-Policy", "connect-src 'self'"}});
  harness.load(harness.view(), server.base_url() + "/chat");
  const Json result = run_js(harness.view(), three_calls);
  EXPECT_EQ(result["first"]["error"], "Command plugin:image|new not allowed by ACL");
  EXPECT_EQ(result["second"]["error"], "Command plugin:image|new not allowed by ACL");
  EXPECT_EQ(result["bytes"]["error"], "Command plugin:image|from_bytes not allowed by ACL");
  EXPECT_EQ(result["warnings"].size(), 1u) << result["warnings"];
}

// A local page whose meta policy is connect-src 'none' still has its commands answered. The bytes
// come back reversed, [1, 2, 3] becoming [3, 2, 1], just as on the ipc: path. Again only one
// warning appears.
TEST(BridgeFallback, LocalPageBlockedByItsPolicyKeepsItsCommandsAndBytes) {
  BridgeHarness harness;
  harness.load_local(harness.view(), "/blocked",
                     "<!doctype html><html><head><meta http-equiv=\"Content-Security-Policy\" "
                     "content=\"connect-src 'none'\"></head><body></body></html>");
  const Json result = run_js(harness.view(), three_calls);
  EXPECT_EQ(result["first"]["value"], (Json{{"arguments", {{"n", 1}}}, {"local", true}, {"window", "main"}}));
  EXPECT_EQ(result["second"]["value"]["arguments"], (Json{{"n", 2}}));
  EXPECT_EQ(result["bytes"], (Json{3, 2, 1}));
  EXPECT_EQ(result["warnings"].size(), 1u) << result["warnings"];

  // What the page hands to the message channel is the record with the key in it: nothing the
  // page can put in the way of that hand-over sees it.
  const Json seen = run_js(harness.view(), R"(
    const seen = []
    let noting = false
    const note = (value) => {
      if (noting) return
      noting = true
      try { seen.push(typeof value === 'string' ? value : JSON.stringify(value) ?? String(value)) } catch (e) { seen.push(String(value)) }
      noting = false
    }
    const restore = []
    const patch = (target, name, make) => {
      const original = target[name]
      restore.push(() => { target[name] = original })
      target[name] = make(original)
    }
    patch(EventTarget.prototype, 'dispatchEvent', (original) => function (event) { note(event.detail); return original.call(this, event) })
    patch(EventTarget.prototype, 'addEventListener', (original) => function (...args) { note(args[0]); return original.apply(this, args) })
    patch(window, 'CustomEvent', (Original) => class extends Original { constructor(type, init) { note(init); super(type, init) } })
    patch(JSON, 'stringify', (original) => function (...args) { const text = original.apply(this, args); note(text); return text })
    patch(String.prototype, 'concat', (original) => function (...args) { note(args); return original.apply(this, args) })
    patch(Array.prototype, 'join', (original) => function (...args) { const text = original.apply(this, args); note(text); return text })
    for (const name of ['detail', 'bubbles', 'cancelable', 'composed', 'toJSON', 'headers', Symbol.iterator])
      Object.defineProperty(Object.prototype, name, { configurable: true, get() { note(this); return undefined } })
    window.addEventListener('orvane-bridge-call', (event) => note(event.detail), true)
    let answer
    try {
      answer = await window.__ORVANE_INTERNALS__.invoke('plugin:image|new', { n: 3 })
    } finally {
      for (const name of ['detail', 'bubbles', 'cancelable', 'composed', 'toJSON', 'headers', Symbol.iterator])
        delete Object.prototype[name]
      for (const undo of restore.reverse()) undo()
    }
    return { answer, seen }
  )");
  // The answer {n: 3} shows the call completed with every patch and getter in place. The patches
  // are undone in reverse order, so a name patched twice ends up with its first value. None of the
  // noted texts may contain the key.
  EXPECT_EQ(seen["answer"]["arguments"], (Json{{"n", 3}}));
  for (const auto& text : seen["seen"])
    EXPECT_EQ(text.get<std::string>().find(harness.key()), std::string::npos) << text;
}

}  // namespace
}  // namespace orvane::testing
