// The page bridge over WebKitGTK: page scripts into every web view, the "ipc" scheme (primary
// channel), script messages through the bridge's own script world (fallback channel), command
// work on the pool, and answers, events and channel messages back into pages.
#include "bridge/page_bridge.hpp"

#include <cstdio>
#include <exception>
#include <map>
#include <set>

#include "app/tasks.hpp"
#include "assets/app_origin.hpp"
#include "bridge/channels.hpp"
#include "bridge/dispatch.hpp"
#include "bridge/event_group.hpp"
#include "bridge/gtk.window_events.hpp"
#include "bridge/page_scripts.hpp"
#include "bridge/protocol.hpp"
#include "bridge/wkg.ipc_scheme.hpp"
#include "bridge/wkg.script_messages.hpp"
#include "shell/gobject_ptr.hpp"

namespace orvane::bridge {

namespace {

using shell::connect_signal;
using shell::GCharPtr;

// Lets unique_ptr release a user script through WebKit's unref rather than delete.
struct UserScriptDeleter {
  void operator()(WebKitUserScript* script) const { webkit_user_script_unref(script); }
};
using UserScriptPtr = std::unique_ptr<WebKitUserScript, UserScriptDeleter>;

UserScriptPtr page_script(const std::string& source) {
  // Top frame only: embedded frames, whoever serves them, never get the bridge or its key.
  return UserScriptPtr(webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                              WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr));
}

// Unlike the page scripts, the relay runs in the bridge's own script world, the one the message
// handler is registered in.
UserScriptPtr relay_user_script() {
  // Every frame, so that whatever posts a message, its real location travels with it.
  return UserScriptPtr(webkit_user_script_new_for_world(
      std::string(relay_script()).c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, std::string(protocol::script_world).c_str(), nullptr,
      nullptr));
}

// Prints "orvane: " and `what`, followed by ": " and the failure's message when a failure is
// given.
void report(const char* what, const std::exception* failure) {
  std::fprintf(stderr, "orvane: %s%s%s\n", what, failure ? ": " : "", failure ? failure->what() : "");
}

}  // namespace

// Holds all of the bridge's state. `anchor` is a shared pointer to this Impl that callbacks and
// queued posts capture; the destructor nulls it first, so any of them that runs later finds null
// and does nothing.
struct PageBridge::Impl {
  // What the bridge knows about one attached view: its two labels and the id of its current
  // document.
  struct ViewRecord {
    std::string window_label;
    std::string webview_label;
    std::uint64_t page_id = 0;
  };

  // Hands deliveries from any thread to the main thread; once the bridge is gone they are dropped.
  class Outlet final : public PageOutlet {
   public:
    // The anchor is shared, so a delivery queued before the Impl went away can still check it.
    explicit Outlet(std::shared_ptr<Impl*> anchor) : anchor_(std::move(anchor)) {}

    void deliver_event(std::uint64_t page_id, Json event, std::vector<std::uint32_t> ids) override {
      // Each script is built on the calling thread; only running it is posted to the main thread.
      run(page_id, event_delivery_script(event, ids));
    }
    void deliver_channel_item(std::uint64_t page_id, std::uint32_t channel_id, Json item) override {
      run(page_id, channel_item_script(channel_id, item));
    }
    void deliver_channel_reference(std::uint64_t page_id, std::uint32_t channel_id, std::uint64_t index,
                                   std::uint64_t fetch_id) override {
      run(page_id, channel_fetch_script(channel_id, index, fetch_id));
    }

   private:
    void run(std::uint64_t page_id, std::string script) {
      // The lambda holds its own copy of the anchor; if the Impl is gone by the time it runs,
      // *anchor is null and the script is dropped. run_in_page also drops it when the page id is
      // no longer current.
      post_to_main([anchor = anchor_, page_id, script = std::move(script)] {
        if (*anchor) (*anchor)->run_in_page(page_id, script);
      });
    }
    std::shared_ptr<Impl*> anchor_;
  };

  Impl(std::string invoke_key, std::string transport, std::vector<std::unique_ptr<CommandGroup>> given,
       const AppDefinition& app_definition)
      : key(std::move(invoke_key)),
        transport_script(std::move(transport)),
        definition(app_definition),
        anchor(std::make_shared<Impl*>(this)),
        outlet(std::make_shared<Outlet>(anchor)) {
    // A given group named "event" takes the place of the bridge's own EventGroup; the
    // channel-fetch group is always appended last.
    bool has_event_group = false;
    for (auto& group : given) {
      has_event_group = has_event_group || group->name() == "event";
      groups.push_back(std::shared_ptr<CommandGroup>(std::move(group)));
    }
    if (!has_event_group) groups.push_back(std::make_shared<EventGroup>(events, outlet));
    groups.push_back(std::make_shared<ChannelFetchGroup>(channel_store));

    // The dispatcher looks groups up by name; with two groups of one name, emplace keeps the first
    // in registration order.
    std::map<std::string, std::shared_ptr<CommandGroup>, std::less<>> by_name;
    for (const auto& group : groups) by_name.emplace(std::string(group->name()), group);
    dispatcher = std::make_unique<Dispatcher>(key, definition.permissions.get(),
                                              std::string(assets::base_url), std::move(by_name));
    // Runs after `groups` is complete, because each group's page script goes into the shared list.
    build_shared_scripts();
  }

  // Nulling the anchor first turns every pending post and every still-connected callback into a
  // no-op before the members are torn down.
  ~Impl() {
    *anchor = nullptr;
    // Destroying each watch disconnects its window and settings handlers.
    watches.clear();
    // Only handlers that are still connected are disconnected, since a view or manager that has
    // gone took its handlers with it.
    for (auto& [view, handlers] : view_handlers)
      for (const auto& [instance, handler] : handlers)
        if (g_signal_handler_is_connected(instance, handler)) g_signal_handler_disconnect(instance, handler);
  }

  // Scripts 1, 2 and 4 to 6 are the same for every view; script 3 (the labels) is per view.
  void build_shared_scripts() {
    const auto& config = definition.config;
    // These lists are added to each manager around the per-view metadata script: host flag and
    // transport before it; then core, group scripts and global page API scripts after it.
    before_metadata.push_back(page_script(std::string(host_script())));
    before_metadata.push_back(page_script(transport_script));
    after_metadata.push_back(page_script(core_script(
        config.security.freeze_prototype,
        definition.page_message_pattern.empty() ? "brownfield" : definition.page_message_pattern)));
    for (const auto& group : groups) {
      const std::string body = group->page_script();
      // A group with an empty page script adds nothing.
      if (!body.empty()) after_metadata.push_back(page_script(group_script(body)));
    }
    // Global page API scripts are added only when the app config asks for them, and empty ones are
    // skipped.
    if (config.app.global_page_api) {
      for (std::string_view script : definition.global_page_api_scripts)
        if (!script.empty()) after_metadata.push_back(page_script(std::string(script)));
    }
    relay = relay_user_script();
  }

  CallerPlace place_of(const ViewRecord& record) const {
    return CallerPlace{record.window_label, record.webview_label, record.page_id};
  }

  const ViewRecord* record_of(WebKitWebView* view) const {
    const auto found = views.find(view);
    return found == views.end() ? nullptr : &found->second;
  }

  // Command work goes to the pool; its answer comes back through `answer`.
  void run_command(Routed routed, Answer answer) {
    // The opener is tied to the caller's page, so the channels the command opens deliver into that
    // document.
    routed.command.open_channel = make_channel_opener(routed.command.caller.page_id, outlet, channel_store);
    // The task captures the group, the command and the answer, but not the Impl, so work on the
    // pool does not reach into bridge state.
    spawn([group = std::move(routed.group), command = std::move(routed.command), answer] {
      try {
        // handle returning false means the group has no such word; it and any exception both
        // become rejections, so the page always gets an answer.
        if (!group->handle(command, answer)) answer.reject(command_not_found_text(command.word));
      } catch (const std::exception& failure) {
        answer.reject(std::string("command ") + command.word + " failed: " + failure.what());
      } catch (...) {
        answer.reject(std::string("command ") + command.word + " failed");
      }
    });
  }

  // ---- primary channel ----

  void on_ipc_request(WebKitURISchemeRequest* request) {
    // Shared so that the answer callback keeps the request open until the pool work replies; on
    // paths that never answer, its destructor finishes it.
    auto pending = std::make_shared<PendingSchemeRequest>(request);
    auto read = read_primary_request(read_scheme_request(request));
    // A request that could not be read is refused at once.
    if (const auto* refusal = std::get_if<PrimaryRefusal>(&read)) {
      pending->finish(primary_refusal_answer(*refusal));
      return;
    }
    auto& call = std::get<PrimaryCall>(read);
    const ViewRecord* record = record_of(webkit_uri_scheme_request_get_web_view(request));
    if (!record) return;  // not one of ours: finished as dropped when `pending` goes
    // On this channel the origin comes from a request header; on the fallback channel, the relay
    // reports the URL.
    auto decision = dispatcher->decide(call.request, place_of(*record), HeaderOrigin{call.origin});
    if (auto* refused = std::get_if<Refused>(&decision)) {
      pending->finish(
          primary_answer(Reply{false, decltype(Reply::body)(std::in_place_index<0>, refused->error)}));
    } else if (auto* routed = std::get_if<Routed>(&decision)) {
      // The answer callback holds `pending`, so the request stays open until the command replies.
      run_command(std::move(*routed),
                  Answer([pending](Reply reply) { pending->finish(primary_answer(reply)); }));
    }
  }

  // ---- fallback channel ----

  void on_script_message(WebKitWebView* view, JSCValue* value, WebKitScriptMessageReply* reply) {
    // Wrapped before any check, so every return below leaves the reply with this one record.
    auto pending = std::make_shared<PendingReply>(reply, jsc_value_get_context(value));
    const ViewRecord* record = record_of(view);
    // Only string messages from attached views are read.
    if (!record || !jsc_value_is_string(value)) return;
    GCharPtr text(jsc_value_to_string(value));
    // The relay's envelope carries the message together with the frame's URL and whether it is the
    // top frame.
    const auto envelope = read_relay_envelope(text ? text.get() : "");
    if (!envelope) return;
    BridgeRequest request = read_fallback_record(envelope->message);
    auto decision =
        dispatcher->decide(request, place_of(*record), ReportedOrigin{envelope->url, envelope->top_frame});
    // Without both ids there is nowhere to send an answer, so the message goes unanswered even
    // though decide has run.
    if (!request.callback_id || !request.error_id) return;
    const std::uint32_t callback = *request.callback_id, error = *request.error_id;
    if (auto* refused = std::get_if<Refused>(&decision)) {
      pending->send(fallback_answer(
          Reply{false, decltype(Reply::body)(std::in_place_index<0>, refused->error)}, callback, error));
    } else if (auto* routed = std::get_if<Routed>(&decision)) {
      // Both ids travel with the reply so that fallback_answer can address the page's callbacks.
      run_command(std::move(*routed), Answer([pending, callback, error](Reply answer) {
                    pending->send(fallback_answer(answer, callback, error));
                  }));
    }
  }

  // ---- views and documents ----

  void attach(WebKitWebView* view, std::string window_label, std::string webview_label) {
    WebKitUserContentManager* manager = webkit_web_view_get_user_content_manager(view);
    if (!attached_managers.insert(manager).second) {
      // Script messages name no web view, only the manager: a shared one would mix up callers.
      std::fprintf(stderr,
                   "orvane: a web view shares its user content manager; its page bridge is not set up\n");
      return;
    }
    // Each handler connected here is stored with its instance, so the destructor can disconnect
    // it.
    auto& handlers = view_handlers[view];
    // Signal lambdas hold only a weak pointer, so they never keep the anchor alive.
    auto weak_anchor = std::weak_ptr<Impl*>(anchor);
    handlers.emplace_back(
        manager, connect_signal<gboolean(JSCValue*, WebKitScriptMessageReply*)>(
                     manager, "script-message-with-reply-received::ipc",
                     [weak_anchor, view](JSCValue* value, WebKitScriptMessageReply* reply) -> gboolean {
                       const auto anchor = weak_anchor.lock();
                       // With the bridge gone, returning FALSE leaves the message unhandled.
                       if (!anchor || !*anchor) return FALSE;
                       try {
                         (*anchor)->on_script_message(view, value, reply);
                       } catch (const std::exception& failure) {
                         report("a bridge message could not be handled", &failure);
                       }
                       // TRUE even after a caught failure: the message counts as handled.
                       return TRUE;
                     }));
    // Registered in the bridge's script world, the same world the relay runs in.
    webkit_user_content_manager_register_script_message_handler_with_reply(
        manager, std::string(protocol::message_handler).c_str(), std::string(protocol::script_world).c_str());
    webkit_user_content_manager_add_script(manager, relay.get());

    // The metadata script goes between the shared lists, so the labels are set after the transport
    // and before the core script.
    for (const auto& script : before_metadata) webkit_user_content_manager_add_script(manager, script.get());
    auto metadata = page_script(metadata_script(window_label, webview_label));
    webkit_user_content_manager_add_script(manager, metadata.get());
    for (const auto& script : after_metadata) webkit_user_content_manager_add_script(manager, script.get());

    auto& record = views[view];
    // Each view starts with a fresh page id; ids only ever increase, so a former document's id is
    // never given out again.
    record = ViewRecord{window_label, std::move(webview_label), next_page_id++};
    pages[record.page_id] = view;

    // Each committed load starts a new document, so the view gets a new page id and the old page's
    // listeners and channels are forgotten.
    handlers.emplace_back(view, connect_signal<void(WebKitLoadEvent)>(
                                    view, "load-changed", [weak_anchor, view](WebKitLoadEvent event) {
                                      const auto anchor = weak_anchor.lock();
                                      if (event == WEBKIT_LOAD_COMMITTED && anchor && *anchor)
                                        (*anchor)->new_document(view);
                                    }));
    // When the view is destroyed, its records and stored handlers are dropped.
    handlers.emplace_back(view, connect_signal<void()>(view, "destroy", [weak_anchor, view] {
                            const auto anchor = weak_anchor.lock();
                            if (anchor && *anchor) (*anchor)->forget_view(view);
                          }));

    GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(view));
    // The view must already sit inside a window here; a view that is not under a GtkWindow gets no
    // window events.
    if (GTK_IS_WINDOW(toplevel)) watch_window(GTK_WINDOW(toplevel), std::move(window_label));
  }

  void new_document(WebKitWebView* view) {
    const auto found = views.find(view);
    if (found == views.end()) return;
    // Example: a view on page 3 navigates, page 3's listeners and channels are dropped, and the
    // new document becomes page 4 or later, since all views share one counter.
    forget_page(found->second.page_id);
    found->second.page_id = next_page_id++;
    pages[found->second.page_id] = view;
  }

  void forget_page(std::uint64_t page_id) {
    pages.erase(page_id);
    events->forget_page(page_id);
    channel_store->forget_page(page_id);
  }

  void forget_view(WebKitWebView* view) {
    const auto found = views.find(view);
    if (found == views.end()) return;
    forget_page(found->second.page_id);
    // Releasing the manager lets it be attached again later.
    attached_managers.erase(webkit_web_view_get_user_content_manager(view));
    views.erase(found);
    view_handlers.erase(view);
  }

  void run_in_page(std::uint64_t page_id, const std::string& script) {
    const auto found = pages.find(page_id);
    // Unknown ids are dropped; this is how deliveries aimed at a navigated or destroyed document
    // are discarded.
    if (found == pages.end()) return;
    // No callback is given, so results and script errors are ignored.
    webkit_web_view_evaluate_javascript(found->second, script.c_str(), static_cast<gssize>(script.size()),
                                        nullptr, nullptr, nullptr, nullptr, nullptr);
  }

  // ---- events ----

  void emit(std::string_view name, const Json& payload, const EventTarget& target) {
    emit_to_pages(*events, *outlet, name, payload, target);
  }

  void watch_window(GtkWindow* window, std::string label) {
    // One watch per window, however many views it holds; the label of the first attached view
    // names it.
    if (watches.count(window)) return;
    auto weak_anchor = std::weak_ptr<Impl*>(anchor);
    const auto window_target = EventTarget::window(label);
    // Captures the window target by value and the Impl only weakly, so an event that arrives after
    // the bridge is gone is dropped.
    auto emit_for_window = [weak_anchor, window_target](std::string_view name, Json payload) {
      const auto anchor = weak_anchor.lock();
      if (!anchor || !*anchor) return;
      // Creation and destruction are news for the other windows; the rest is the window's own.
      const bool everyone = name == shell_events::destroyed || name == shell_events::window_created;
      (*anchor)->emit(name, payload, everyone ? EventTarget::any() : window_target);
    };
    // The window intercepts close_requested only when some listener's filter is reached by this
    // window's target.
    auto listens = [weak_anchor, window_target](std::string_view name) {
      const auto anchor = weak_anchor.lock();
      return anchor && *anchor && !(*anchor)->events->route(name, window_target).empty();
    };
    // Called from the window's destroy handler; the erase destroys the WindowWatch itself.
    auto gone = [weak_anchor, window] {
      const auto anchor = weak_anchor.lock();
      if (anchor && *anchor) (*anchor)->watches.erase(window);
    };
    // The watch goes in before window_created is sent, so the new window's own signals are already
    // reported.
    watches.emplace(window, std::make_unique<WindowWatch>(window, label, emit_for_window, listens, gone));
    // Every page is told, with the window's label as the payload, for example {"label": "main"}.
    emit(shell_events::window_created, Json{{"label", label}}, EventTarget::any());
  }

  std::string key;
  std::string transport_script;
  const AppDefinition& definition;
  std::shared_ptr<Impl*> anchor;
  // Shared pointers, because the event group and the channel openers hold these too.
  std::shared_ptr<EventHub> events = std::make_shared<EventHub>();
  std::shared_ptr<ChannelStore> channel_store = std::make_shared<ChannelStore>();
  std::shared_ptr<Outlet> outlet;
  std::vector<std::shared_ptr<CommandGroup>> groups;
  std::unique_ptr<Dispatcher> dispatcher;

  std::vector<UserScriptPtr> before_metadata, after_metadata;
  UserScriptPtr relay;

  std::map<WebKitWebView*, ViewRecord> views;
  std::map<std::uint64_t, WebKitWebView*> pages;  // the current document of each view
  // Shared by all views and starting at 1, so 0 never names a document.
  std::uint64_t next_page_id = 1;
  std::set<WebKitUserContentManager*> attached_managers;
  std::map<WebKitWebView*, std::vector<std::pair<gpointer, gulong>>> view_handlers;
  // Contexts that already have the ipc scheme, so the scheme is registered only once per context.
  std::set<WebKitWebContext*> contexts;
  std::map<GtkWindow*, std::unique_ptr<WindowWatch>> watches;
};

PageBridge::PageBridge(std::string invoke_key, std::string transport_script,
                       std::vector<std::unique_ptr<CommandGroup>> groups, const AppDefinition& definition)
    : impl_(std::make_unique<Impl>(std::move(invoke_key), std::move(transport_script), std::move(groups),
                                   definition)) {}

PageBridge::~PageBridge() = default;

// Stops at the first group that fails and names it, leaving any later groups not set up.
Result<void> PageBridge::setup_groups(const SetupContext& context) {
  for (const auto& group : impl_->groups) {
    auto done = group->setup(context);
    if (!done)
      return make_error("setting up the command group \"" + std::string(group->name()) +
                        "\" failed: " + done.error().message);
  }
  return {};
}

void PageBridge::register_schemes(WebKitWebContext* context) {
  if (!impl_->contexts.insert(context).second) return;
  webkit_web_context_register_uri_scheme(
      context, std::string(protocol::ipc_scheme).c_str(),
      [](WebKitURISchemeRequest* request, gpointer data) {
        // The user data is a weak pointer on the heap; WebKit frees it through the destroy notify
        // given below.
        const auto anchor = static_cast<std::weak_ptr<Impl*>*>(data)->lock();
        if (anchor && *anchor) {
          // Once read, the request is finished by its pending record whatever happens next.
          try {
            (*anchor)->on_ipc_request(request);
          } catch (const std::exception& failure) {
            report("a bridge request could not be handled", &failure);
          } catch (...) {
            report("a bridge request could not be handled", nullptr);
          }
          return;
        }
        // With the bridge gone, the request is finished with an I/O error rather than left open.
        GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_FAILED, "the bridge is not available");
        webkit_uri_scheme_request_finish_error(request, error);
        g_error_free(error);
      },
      new std::weak_ptr<Impl*>(impl_->anchor),
      [](gpointer data) { delete static_cast<std::weak_ptr<Impl*>*>(data); });
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  // Secure, so https pages may call it without a mixed-content block; not local, which would
  // shut out every page that is not itself local.
  webkit_security_manager_register_uri_scheme_as_secure(security, std::string(protocol::ipc_scheme).c_str());
}

void PageBridge::attach(WebKitWebView* view, std::string window_label, std::string webview_label) {
  impl_->attach(view, std::move(window_label), std::move(webview_label));
}

void PageBridge::emit_event(std::string_view name, const Json& payload, const EventTarget& target) {
  impl_->emit(name, payload, target);
}

void PageBridge::notify_exit() {
  // Groups are told in registration order, so the bridge's own groups come last.
  for (const auto& group : impl_->groups) group->on_exit();
}

}  // namespace orvane::bridge
