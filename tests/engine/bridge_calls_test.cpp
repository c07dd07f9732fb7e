// Bridge calls in the real engine: the globals every page gets, answers and error texts on a
// local page and on a remote one, raw bytes, the call queue, and calls with the wrong key.
#include <gtest/gtest.h>

#include <string>

#include "app/permissions/permission_table.hpp"
#include "bridge/page_scripts.hpp"
#include "engine/bridge_harness.hpp"

namespace orvane::testing {
namespace {

// Wraps the text as a JSON string value and dumps it, so it comes out quoted and escaped and can
// be spliced into script source as a string literal, as the wrong-key test does.
std::string js(const std::string& text) { return Json(text).dump(); }

// Checks that each global the page scripts install exists, keeps its value and has the described
// shape. unchangeable tries assignment, delete and defineProperty in turn, and it returns true
// only when the value was defined before and is the identical value afterwards. replaced collects
// every global, internals member or page-API member that failed that check. The runCallback call
// uses id 12345, under which nothing was registered, and it is expected to produce the single
// warning checked at the end.
TEST(BridgeGlobals, PresentReadOnlyAndAsDescribed) {
  BridgeHarness harness;
  harness.load_local(harness.view());
  const Json result = run_js(harness.view(), R"(
    const internals = window.__ORVANE_INTERNALS__
    const unchangeable = (target, name) => {
      const before = target[name]
      try { target[name] = 'replaced' } catch (e) {}
      try { delete target[name] } catch (e) {}
      try { Object.defineProperty(target, name, { value: 'redefined' }) } catch (e) {}
      return before !== undefined && target[name] === before
    }
    const globals = ['__ORVANE_HOST__', '__ORVANE_INTERNALS__', '__ORVANE__', '__ORVANE_EVENT_INTERNALS__', 'ipc',
                     '__internal_unstable_listeners_object_id__', '__internal_unstable_listeners_function_id__']
    const members = Object.keys(internals)
    const replaced = [...globals.filter((name) => !unchangeable(window, name)),
                      ...members.filter((name) => !unchangeable(internals, name)),
                      ...Object.keys(window.__ORVANE__).filter((name) => !unchangeable(window.__ORVANE__, name))]
    internals.runCallback(12345, 'late answer')
    return {
      host: window.__ORVANE_HOST__,
      members: members.sort(),
      replaced,
      pattern: internals.__ORVANE_PATTERN__.pattern,
      patternFrozen: Object.isFrozen(internals.__ORVANE_PATTERN__),
      ipcFrozen: Object.isFrozen(internals.ipc) && Object.isFrozen(window.ipc),
      labels: [internals.metadata.currentWindow.label, internals.metadata.currentWebview.label],
      path: internals.plugins.path,
      assetUrl: internals.convertFileSrc('/tmp/a b#c.png'),
      ipcUrl: internals.convertFileSrc('plugin:x|y', 'ipc'),
      callbacksIsMap: internals.callbacks instanceof Map,
      pageApi: Object.keys(window.__ORVANE__).sort(),
      notificationModule: 'notification' in window.__ORVANE__,
      warnings: window.__warnings,
    }
  )");
  EXPECT_EQ(result["host"], true);
  // The sorted own keys of the internals object must match these eleven names exactly, so adding
  // or removing a member means changing this list.
  EXPECT_EQ(result["members"],
            (Json{"__ORVANE_PATTERN__", "callbacks", "convertFileSrc", "invoke", "ipc", "metadata", "plugins",
                  "postMessage", "runCallback", "transformCallback", "unregisterCallback"}));
  // An empty list means that no global, internals member or page-API member could be replaced,
  // deleted or redefined.
  EXPECT_EQ(result["replaced"], Json::array());
  EXPECT_EQ(result["pattern"], "brownfield");
  EXPECT_EQ(result["patternFrozen"], true);
  EXPECT_EQ(result["ipcFrozen"], true);
  EXPECT_EQ(result["labels"], (Json{"main", "main"}));
  EXPECT_EQ(result["path"], (Json{{"sep", "/"}, {"delimiter", ":"}}));
  // The whole path is percent-encoded, leading slash included: '/' becomes %2F, the space becomes
  // %20 and '#' becomes %23, under the asset scheme by default. Passing 'ipc' as the second
  // argument switches the scheme, and ':' and '|' become %3A and %7C.
  EXPECT_EQ(result["assetUrl"], "asset://localhost/%2Ftmp%2Fa%20b%23c.png");
  EXPECT_EQ(result["ipcUrl"], "ipc://localhost/plugin%3Ax%7Cy");
  EXPECT_EQ(result["callbacksIsMap"], true);
  // These are the enumerable own keys only. The next check finds 'notification' through `in` while
  // it is absent from this list, so that module is non-enumerable or inherited.
  EXPECT_EQ(result["pageApi"], (Json{"app", "core", "dpi", "event", "image", "menu", "mocks", "path", "tray",
                                     "webview", "webviewWindow", "window"}));
  EXPECT_EQ(result["notificationModule"], true);
  // Exactly one warning is allowed: the one from the late runCallback. Any warning raised while
  // the page loads would make the count differ, and the message must name the unknown id.
  ASSERT_EQ(result["warnings"].size(), 1u) << result["warnings"];
  EXPECT_NE(result["warnings"][0].get<std::string>().find("12345"), std::string::npos);
}

// Everything a page can read: its globals and what hangs off them, every function's text and
// the document. None of it may hold the key, before a call or after one.
const char* collect_page_texts = R"(
  const texts = new Set([document.documentElement.outerHTML])
  const seen = new Set()
  const queue = [[window, 0]]
  const toSource = Function.prototype.toString
  for (let next = 0; next < queue.length && seen.size < 50000; ++next) {
    const [value, depth] = queue[next]
    if (value === null || (typeof value !== 'object' && typeof value !== 'function') || seen.has(value)) continue
    if (value instanceof Node && value !== document) continue
    seen.add(value)
    if (typeof value === 'function') { try { texts.add(toSource.call(value)) } catch (e) {} }
    if (depth > 5) continue
    let names = []
    try { names = Reflect.ownKeys(value) } catch (e) {}
    for (const name of names) {
      let member
      try { member = value[name] } catch (e) { continue }
      if (typeof member === 'string') texts.add(member)
      else queue.push([member, depth + 1])
    }
  }
  return [...texts]
)";

// The harness key must not appear in any text the page can reach, either before a call or after
// one. It must also not appear in anything that passes through patched fetch, Headers methods,
// JSON.stringify, dispatchEvent or Object.prototype getters while a call is in flight.
TEST(BridgeGlobals, KeyIsNotFindableAndNotInterceptable) {
  BridgeHarness harness;
  harness.load_local(harness.view());
  // Requiring more than 100 texts keeps a walk that stopped early from passing with nothing
  // checked. The ASSERT stops at the first text that holds the key.
  const auto assert_no_key = [&](const Json& texts, const char* when) {
    ASSERT_TRUE(texts.is_array()) << texts;
    EXPECT_GT(texts.size(), 100u) << when;
    for (const auto& text : texts)
      ASSERT_EQ(text.get<std::string>().find(harness.key()), std::string::npos) << when;
  };
  // The walk goes breadth-first from window and visits at most 50000 objects. It skips DOM nodes
  // other than document and lists keys only up to depth 5. It gathers strings, function sources
  // and the document's HTML.
  assert_no_key(run_js(harness.view(), collect_page_texts), "at rest");

  // A page that replaces what the transport could use, and watches every object the engine reads
  // options from, still sees no key and still gets its answer.
  const Json intercepted = run_js(harness.view(), R"(
    const seen = []
    let noting = false
    const note = (value) => {
      if (noting) return
      noting = true
      try { seen.push(typeof value === 'string' ? value : JSON.stringify(value) ?? String(value)) } catch (e) { seen.push(String(value)) }
      noting = false
    }
    const fetch = window.fetch
    window.fetch = function (...args) { note(args); return fetch.apply(this, args) }
    for (const method of ['set', 'append', 'get']) {
      const original = Headers.prototype[method]
      Headers.prototype[method] = function (...args) { note(args); return original.apply(this, args) }
    }
    const stringify = JSON.stringify
    JSON.stringify = function (...args) { note(stringify(args[0])); return stringify.apply(this, args) }
    const dispatch = EventTarget.prototype.dispatchEvent
    EventTarget.prototype.dispatchEvent = function (event) { note(event.type); note(event.detail); return dispatch.call(this, event) }
    for (const name of ['headers', 'body', 'method', 'detail', 'bubbles', 'cancelable', 'composed', 'toJSON', 'mode',
                        'credentials', 'signal', 'window', 'priority', Symbol.iterator]) {
      Object.defineProperty(Object.prototype, name, { configurable: true, get() { note(this); return undefined } })
    }
    let answer
    try {
      answer = await window.__ORVANE_INTERNALS__.invoke('plugin:image|new', { a: 1 })
    } finally {
      for (const name of ['headers', 'body', 'method', 'detail', 'bubbles', 'cancelable', 'composed', 'toJSON', 'mode',
                          'credentials', 'signal', 'window', 'priority', Symbol.iterator]) delete Object.prototype[name]
      window.fetch = fetch
      JSON.stringify = stringify
      EventTarget.prototype.dispatchEvent = dispatch
    }
    return { answer, seen }
  )");
  // During the call, getters on Object.prototype answer undefined for names such as headers, body
  // and method, and each read is noted. The noting flag stops recursion, because note itself calls
  // the patched JSON.stringify. An answer of {a: 1} shows the call still completes with all of
  // this in place.
  EXPECT_EQ(intercepted["answer"]["arguments"], (Json{{"a", 1}}));
  // Each noted value, whether it was a string or the JSON of the arguments, must be free of the
  // key.
  for (const auto& text : intercepted["seen"])
    EXPECT_EQ(text.get<std::string>().find(harness.key()), std::string::npos);
  // A second walk after the call catches the key if the call leaves it in page-reachable state.
  assert_no_key(run_js(harness.view(), collect_page_texts), "after a call");
}

// plugin:image|new echoes its arguments together with a local flag and the window label, and a
// missing payload arrives as {}. The expected texts for the other calls differ by case. A granted
// group with an unhandled word names only the word ("Command size not found"). The tray group gets
// "plugin tray not found". A command that is not granted, or whose group is unknown, gets the ACL
// text with the full name. A plain name gets the not-found text.
TEST(BridgeCalls, AnswersAndErrorTextsOnALocalPage) {
  BridgeHarness harness;
  harness.load_local(harness.view());
  const Json result = run_js(harness.view(), R"(
    const invoke = window.__ORVANE_INTERNALS__.invoke
    const outcome = (promise) => promise.then((value) => ({ value }), (error) => ({ error }))
    return {
      echoed: await outcome(invoke('plugin:image|new', { text: 'hi', list: [1, 2] })),
      defaultPayload: await outcome(invoke('plugin:image|new')),
      unhandledWord: await outcome(invoke('plugin:image|size', {})),
      missingGroup: await outcome(invoke('plugin:tray|new', {})),
      notGranted: await outcome(invoke('plugin:window|set_title', { value: 'x' })),
      unknownGroup: await outcome(invoke('plugin:nothing|new', {})),
      plainName: await outcome(invoke('greet', {})),
      badEvent: await outcome(invoke('plugin:event|listen', { event: 'has space', handler: 1 })),
      replacements: await outcome(invoke('plugin:image|from_bytes', {
        map: new Map([['a', 1]]), bytes: new Uint8Array([1, 2]), buffer: new Uint8Array([3]).buffer,
        own: { __ORVANE_TO_IPC__() { return 'serialised' } },
      })),
    }
  )");
  EXPECT_EQ(result["echoed"]["value"],
            (Json{{"arguments", {{"text", "hi"}, {"list", {1, 2}}}}, {"local", true}, {"window", "main"}}));
  EXPECT_EQ(result["defaultPayload"]["value"]["arguments"], Json::object());
  EXPECT_EQ(result["unhandledWord"]["error"], "Command size not found");
  EXPECT_EQ(result["missingGroup"]["error"], "plugin tray not found");
  EXPECT_EQ(result["notGranted"]["error"], "Command plugin:window|set_title not allowed by ACL");
  EXPECT_EQ(result["unknownGroup"]["error"], "Command plugin:nothing|new not allowed by ACL");
  EXPECT_EQ(result["plainName"]["error"], "Command greet not found");
  EXPECT_EQ(result["badEvent"]["error"],
            "Event name must include only alphanumeric characters, `-`, `/`, `:` and `_`.");
  // With an object payload, from_bytes answers with a json field, which shows how each value was
  // serialised. The Map became a plain object, the Uint8Array and the ArrayBuffer became number
  // arrays, and the object with __ORVANE_TO_IPC__ was replaced by that method's return value.
  EXPECT_EQ(result["replacements"]["value"]["json"],
            (Json{{"map", {{"a", 1}}}, {"bytes", {1, 2}}, {"buffer", {3}}, {"own", "serialised"}}));
}

// When from_bytes gets raw bytes, it answers with an ArrayBuffer holding the same bytes reversed,
// for example [0, 1, 254, 255] becomes [255, 254, 1, 0]. The DataView starts at offset 1 with
// length 2, so it covers [8, 7] of [9, 8, 7, 6], and the answer [7, 8] shows that only the view's
// window is sent. A plain array also travels as bytes, and an empty view gives an empty
// ArrayBuffer.
TEST(BridgeCalls, RawBytesTravelBothWays) {
  BridgeHarness harness;
  harness.load_local(harness.view());
  const Json result = run_js(harness.view(), R"(
    const invoke = window.__ORVANE_INTERNALS__.invoke
    const bytes = async (payload) => {
      const answer = await invoke('plugin:image|from_bytes', payload)
      return answer instanceof ArrayBuffer ? Array.from(new Uint8Array(answer)) : 'not an ArrayBuffer'
    }
    const view = new DataView(new Uint8Array([9, 8, 7, 6]).buffer, 1, 2)
    return {
      typed: await bytes(new Uint8Array([0, 1, 254, 255])),
      buffer: await bytes(new Uint8Array([5, 6]).buffer),
      dataView: await bytes(view),
      array: await bytes([1, 2, 3]),
      empty: await bytes(new Uint8Array(0)),
    }
  )");
  EXPECT_EQ(result["typed"], (Json{255, 254, 1, 0}));
  EXPECT_EQ(result["buffer"], (Json{6, 5}));
  EXPECT_EQ(result["dataView"], (Json{7, 8}));
  EXPECT_EQ(result["array"], (Json{3, 2, 1}));
  EXPECT_EQ(result["empty"], Json::array());
}

// A page served over http by LocalHttpServer counts as remote. Each command in the grant table
// must be refused with exactly permissions::refusal_text(command).
TEST(BridgeCalls, RemotePageIsRefusedEveryGrantedCommand) {
  BridgeHarness harness;
  LocalHttpServer server;
  server.route("/chat", "text/html", "<!doctype html><title>chat</title>");
  harness.load(harness.view(), server.base_url() + "/chat");

  Json names = Json::array();
  for (const auto& [name, grants] : permissions::build_command_permission_table().grants)
    names.push_back(name);
  // Fixing the count at 108 means that any change to the grant table also requires changing this
  // test.
  ASSERT_EQ(names.size(), 108u);
  // The names are inlined as a JSON array literal. Each call's handlers never reject, so one call
  // that settles does not cut short the others in Promise.all. A call that resolves records
  // 'answered', which matches no refusal text.
  const Json refusals = run_js(harness.view(), "const names = " + names.dump() + R"(
    const invoke = window.__ORVANE_INTERNALS__.invoke
    const texts = {}
    await Promise.all(names.map((name) => invoke(name, {}).then(() => { texts[name] = 'answered' }, (error) => { texts[name] = error })))
    return texts
  )");
  for (const auto& name : names) {
    const std::string command = name.get<std::string>();
    EXPECT_EQ(refusals[command], permissions::refusal_text(command));
  }
}

// The routing function is what takes calls to the transport; calls made while it is missing
// wait, and go out in the order they were made once it is there. Measured in a web view with
// only the page scripts up to the core (without routing) and a recording "ipc" handler.
TEST(BridgeCalls, CallsBeforeTheTransportIsInPlaceAreQueuedAndSentInOrder) {
  // The handler appends each request's path here in arrival order. The recorder is passed by
  // pointer as user data with no destroy notify, so it must outlive every request the view makes.
  struct Recorder {
    std::vector<std::string> commands;
  } recorder;
  auto context = shell::GObjectPtr<WebKitWebContext>::adopt(webkit_web_context_new_ephemeral());
  LocalPages::get().register_on(context.get());
  webkit_web_context_register_uri_scheme(
      context.get(), "ipc",
      [](WebKitURISchemeRequest* request, gpointer data) {
        static_cast<Recorder*>(data)->commands.emplace_back(webkit_uri_scheme_request_get_path(request));
        static const char body[] = "null";
        // The length 4 is the byte count of "null" without its terminator. No free function is
        // given because the body is static.
        auto* stream = g_memory_input_stream_new_from_data(body, 4, nullptr);
        auto* response = webkit_uri_scheme_response_new(stream, 4);
        auto* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
        soup_message_headers_append(headers, "Content-Type", "application/json");
        soup_message_headers_append(headers, "Access-Control-Allow-Origin", "*");
        soup_message_headers_append(headers, "Access-Control-Expose-Headers", "Orvane-Status");
        soup_message_headers_append(headers, "Orvane-Status", "ok");
        webkit_uri_scheme_response_set_http_headers(response, headers);
        webkit_uri_scheme_request_finish_with_response(request, response);
        g_object_unref(response);
        g_object_unref(stream);
      },
      &recorder, nullptr);
  webkit_security_manager_register_uri_scheme_as_secure(
      webkit_web_context_get_security_manager(context.get()), "ipc");
  auto* manager = webkit_user_content_manager_new();
  // The transport is rendered with a fixed key, and the result must hold a value before it is
  // injected.
  const auto transport = bridge::render_transport_script("01234567890123456789");
  ASSERT_TRUE(transport);
  // Four scripts run at document start in the top frame, in this order: host, transport, metadata
  // for window and web view "main", then core. The routing script is left out, so calls have
  // nothing to go out through yet.
  for (const std::string& source :
       {std::string(bridge::host_script()), transport.value(), bridge::metadata_script("main", "main"),
        bridge::core_script(false, "brownfield", false)}) {
    auto* script = webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                          WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(manager, script);
    webkit_user_script_unref(script);
  }
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  // The view takes its own reference to the content manager, so the local one is dropped right
  // after.
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context.get(),
                                            "user-content-manager", manager, nullptr));
  g_object_unref(manager);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  gtk_widget_show_all(window);
  webkit_web_view_load_uri(view, "orvane://localhost/");
  ASSERT_TRUE(wait_for_load(view, "orvane://localhost/"));

  // Three calls are made without routing, and the promises are kept on window so that the next
  // run_js can await them. After 300 ms, ipc is still undefined and the handler has seen nothing,
  // which means the calls are waiting.
  const Json queued = run_js(view, R"(
    const invoke = window.__ORVANE_INTERNALS__.invoke
    window.__calls = ['first', 'second', 'third'].map((word) => invoke('plugin:queue|' + word, {}))
    await new Promise((resolve) => setTimeout(resolve, 300))
    return typeof window.__ORVANE_INTERNALS__.ipc
  )");
  EXPECT_EQ(queued, "undefined");
  EXPECT_TRUE(recorder.commands.empty());

  // The routing script runs first in the same evaluation, and then a fourth call is made. All four
  // must resolve with the handler's null. The handler must see them first to fourth, so the queued
  // calls go out before the new one.
  const Json sent = run_js(view, std::string(bridge::routing_script()) + R"(
    window.__calls.push(window.__ORVANE_INTERNALS__.invoke('plugin:queue|fourth', {}))
    return await Promise.all(window.__calls)
  )");
  EXPECT_EQ(sent, (Json{nullptr, nullptr, nullptr, nullptr}));
  EXPECT_EQ(recorder.commands,
            (std::vector<std::string>{"/plugin%3Aqueue%7Cfirst", "/plugin%3Aqueue%7Csecond",
                                      "/plugin%3Aqueue%7Cthird", "/plugin%3Aqueue%7Cfourth"}));
  gtk_widget_destroy(window);
}

// Two calls carry a wrong key, one by fetch with the key header and one through
// window.ipc.postMessage with the key field. pending races each call's outcome against a 1500 ms
// timer, and both must still be pending. Stderr must mention "invoke key" exactly twice, once per
// channel, and it must contain neither the real key nor the wrong one.
TEST(BridgeCalls, WrongKeyLeavesThePromisePendingAndWritesOneLineNamingNeitherKey) {
  BridgeHarness harness;
  harness.load_local(harness.view());
  const std::string wrong_key = "wrong-key-wrong-key-";
  ::testing::internal::CaptureStderr();
  const Json result = run_js(harness.view(), "const WRONG = " + js(wrong_key) + R"(
    const internals = window.__ORVANE_INTERNALS__
    const pending = (send) => {
      const promise = new Promise((resolve, reject) => {
        const callback = internals.transformCallback(resolve, true)
        const error = internals.transformCallback(reject, true)
        send(callback, error)
      })
      return Promise.race([promise.then(() => 'resolved', () => 'rejected'),
                           new Promise((resolve) => setTimeout(() => resolve('pending'), 1500))])
    }
    const primary = pending((callback, error) => fetch('ipc://localhost/' + encodeURIComponent('plugin:image|new'), {
      method: 'POST', body: '{}',
      headers: { 'Content-Type': 'application/json', 'Orvane-Callback': String(callback), 'Orvane-Error': String(error),
                 'Orvane-Invoke-Key': WRONG } }))
    const fallback = pending((callback, error) => window.ipc.postMessage(JSON.stringify({
      cmd: 'plugin:image|new', callback, error, payload: {}, options: {}, __ORVANE_INVOKE_KEY__: WRONG })))
    return { primary: await primary, fallback: await fallback }
  )");
  // The capture began before run_js, so it holds everything written while both calls were turned
  // away.
  const std::string written = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(result, (Json{{"primary", "pending"}, {"fallback", "pending"}}));
  std::size_t lines = 0;
  // Each occurrence is counted, so a single line that mentions "invoke key" twice would count as
  // two.
  for (auto at = written.find("invoke key"); at != std::string::npos; at = written.find("invoke key", at + 1))
    ++lines;
  EXPECT_EQ(lines, 2u) << written;
  EXPECT_EQ(written.find(harness.key()), std::string::npos);
  EXPECT_EQ(written.find(wrong_key), std::string::npos);
}

}  // namespace
}  // namespace orvane::testing
