/*
 * Sends notifications to the desktop's freedesktop notification server over D-Bus and reports
 * deliveries, clicks and user dismissals back to a delegate. Impl is owned through a shared_ptr,
 * and every GLib callback gets a heap weak pointer to it, so a reply or signal that arrives after
 * the center is destroyed finds nothing and returns. A delivery is queued until there is a
 * connection and the current server's markup capability is known. connect obtains the bus,
 * subscribe registers the signals and the name watch, ask_capabilities asks GetCapabilities, and
 * on_capabilities flushes the queue through send. on_notified records each server id against our
 * identifier in `shown`, and the signal handlers map server ids back through it.
 */
#include "notifications/gdbus.notification_center.hpp"

#include <gio/gio.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "notifications/freedesktop_notify.hpp"
#include "shell/gobject_ptr.hpp"

namespace orvane::notifications {

namespace {

// Used both as the destination of every call and as the filters of every signal subscription.
constexpr const char* service_name = "org.freedesktop.Notifications";
constexpr const char* object_path = "/org/freedesktop/Notifications";
constexpr const char* interface_name = "org.freedesktop.Notifications";
// Reason code of NotificationClosed for "dismissed by the user".
constexpr std::uint32_t closed_by_user = 2;
// Bounded, so a server that hangs on this question still gets the notification afterwards.
constexpr int capabilities_timeout_ms = 5000;

using shell::GErrorPtr;
using shell::GObjectPtr;
using shell::GVariantPtr;

// The cancellable is cancelled only in ~Impl, so a callback that sees this error must not touch
// any state.
bool cancelled(const GError* error) { return g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED); }

// A hint holds either a bool or a string: a bool becomes a boolean variant, and anything else is
// read as the string.
GVariant* to_variant(const NotifyHintValue& value) {
  if (const bool* flag = std::get_if<bool>(&value)) return g_variant_new_boolean(*flag);
  return g_variant_new_string(std::get<std::string>(value).c_str());
}

// Builds the Notify arguments in the order fixed by the signature: app name, replaces id, icon,
// summary, body, actions, hints, expire timeout. The two builders are passed by pointer, and
// g_variant_new ends them and takes in their contents.
GVariant* notify_parameters(const NotifyArguments& arguments) {
  GVariantBuilder actions;
  g_variant_builder_init(&actions, G_VARIANT_TYPE_STRING_ARRAY);
  for (const auto& action : arguments.actions) g_variant_builder_add(&actions, "s", action.c_str());
  GVariantBuilder hints;
  g_variant_builder_init(&hints, G_VARIANT_TYPE_VARDICT);
  for (const auto& [name, value] : arguments.hints)
    g_variant_builder_add(&hints, "{sv}", name.c_str(), to_variant(value));
  return g_variant_new("(susssasa{sv}i)", arguments.app_name.c_str(), arguments.replaces_id,
                       arguments.app_icon.c_str(), arguments.summary.c_str(), arguments.body.c_str(),
                       &actions, &hints, arguments.expire_timeout);
}

}  // namespace

// Derives from enable_shared_from_this so that weak_from_this can give callbacks a pointer that
// expires with the center.
struct FreedesktopNotificationCenter::Impl : std::enable_shared_from_this<Impl> {
  using Weak = std::weak_ptr<Impl>;
  struct Queued {
    SenderIdentity sender;
    CenterNotification notification;
  };

  // Not owned; may be null, and every report checks it first.
  NotificationCenterDelegate* delegate = nullptr;
  // Passed to every asynchronous call that gets a completion callback, so destruction can stop
  // them.
  GObjectPtr<GCancellable> cancellable = GObjectPtr<GCancellable>::adopt(g_cancellable_new());
  // When set, connect uses it at once instead of looking up the session bus.
  GObjectPtr<GDBusConnection> given_bus;
  // Null until a bus is obtained; deliver uses it to choose between connecting and asking.
  GObjectPtr<GDBusConnection> connection;
  // Keeps a second g_bus_get from starting while one is pending.
  bool connecting = false;
  // Keeps GetCapabilities to one call at a time; deliveries made meanwhile wait in `waiting` for
  // its answer.
  bool asking = false;
  // Whether the server that owns the name now reads markup in bodies; forgotten when it goes.
  std::optional<bool> reads_markup;
  // Notifications held until the markup capability is known; emptied by on_capabilities, or
  // cleared when no bus can be had.
  std::vector<Queued> waiting;
  // The server's ids of our notifications that are still on the desktop, to our identifiers.
  std::map<std::uint32_t, std::string> shown;
  // Tokens from ActivationToken, kept per server id until that notification's click is reported or
  // it closes.
  std::map<std::uint32_t, std::string> activation_tokens;
  // Signal subscription ids, unsubscribed in the destructor.
  std::vector<guint> subscriptions;
  // Zero while no watch is registered.
  guint name_watch = 0;

  // Cancels first, so pending calls complete as cancelled and their callbacks return.
  // Unsubscribing lets GLib run release on each subscription's Weak.
  ~Impl() {
    g_cancellable_cancel(cancellable.get());
    if (connection) {
      for (guint id : subscriptions) g_dbus_connection_signal_unsubscribe(connection.get(), id);
    }
    if (name_watch) g_bus_unwatch_name(name_watch);
  }

  // Heap data for GLib callbacks: they may be dispatched after this object is gone.
  static gpointer hold(Impl& self) { return new Weak(self.weak_from_this()); }
  // Frees the Weak made by hold; each hold must be matched by exactly one release.
  static void release(gpointer data) { delete static_cast<Weak*>(data); }
  // Gives null once the Impl is gone, and every callback returns on null.
  static std::shared_ptr<Impl> lock(gpointer data) { return static_cast<Weak*>(data)->lock(); }

  // Sends at once only when connected with the capability known. Otherwise it queues: e.g. the
  // first delivery starts connect, and a second one before the answer is queued behind it while
  // connect returns on `connecting` or ask_capabilities on `asking`.
  void deliver(const SenderIdentity& sender, const CenterNotification& notification) {
    if (connection && reads_markup) {
      send(sender, notification, *reads_markup);
      return;
    }
    waiting.push_back({sender, notification});
    if (!connection)
      connect();
    else
      ask_capabilities();
  }

  // A given bus is used synchronously, so subscribe and ask_capabilities run within this call.
  void connect() {
    if (given_bus) {
      connection = given_bus;
      subscribe();
      ask_capabilities();
      return;
    }
    if (connecting) return;
    connecting = true;
    // Asynchronous: finding the session bus may mean starting one, and the main thread must
    // not wait for that.
    g_bus_get(G_BUS_TYPE_SESSION, cancellable.get(), &Impl::on_bus, hold(*this));
  }

  // The Weak from hold is released here on every path, after locking, whatever the outcome.
  static void on_bus(GObject*, GAsyncResult* result, gpointer data) {
    GError* raw_error = nullptr;
    auto bus = GObjectPtr<GDBusConnection>::adopt(g_bus_get_finish(result, &raw_error));
    GErrorPtr error(raw_error);
    auto self = lock(data);
    release(data);
    // `connecting` is left set on these paths; only a live, uncancelled result clears it.
    if (!self || cancelled(error.get())) return;
    self->connecting = false;
    if (!bus) {
      // No session bus: these notifications are lost, as any delivery problem is.
      self->waiting.clear();
      return;
    }
    self->connection = std::move(bus);
    self->subscribe();
    self->ask_capabilities();
  }

  // Each subscription and the name watch holds its own Weak, which GLib releases through the
  // destroy notify when it is removed.
  void subscribe() {
    // Subscribed on the main thread, so the signals are dispatched on the main thread.
    auto add = [this](const char* member, GDBusSignalCallback callback) {
      subscriptions.push_back(g_dbus_connection_signal_subscribe(
          connection.get(), service_name, interface_name, member, object_path, nullptr,
          G_DBUS_SIGNAL_FLAGS_NONE, callback, hold(*this), &Impl::release));
    };
    add("ActionInvoked", &Impl::on_action_invoked);
    add("NotificationClosed", &Impl::on_notification_closed);
    add("ActivationToken", &Impl::on_activation_token);
    // Both appearing and vanishing reset the cached capability, so the next delivery asks the new
    // owner.
    name_watch = g_bus_watch_name_on_connection(connection.get(), service_name, G_BUS_NAME_WATCHER_FLAGS_NONE,
                                                &Impl::on_server_appeared, &Impl::on_server_vanished,
                                                hold(*this), &Impl::release);
  }

  // Another server may read bodies differently: ask again before the next notification.
  static void on_server_appeared(GDBusConnection*, const gchar*, const gchar*, gpointer data) {
    if (auto self = lock(data)) self->reads_markup.reset();
  }
  static void on_server_vanished(GDBusConnection*, const gchar*, gpointer data) {
    if (auto self = lock(data)) self->reads_markup.reset();
  }

  // Nothing is asked with an empty queue, so a reset capability is asked again only when something
  // waits to be sent.
  void ask_capabilities() {
    if (asking || waiting.empty()) return;
    asking = true;
    g_dbus_connection_call(connection.get(), service_name, object_path, interface_name, "GetCapabilities",
                           nullptr, G_VARIANT_TYPE("(as)"), G_DBUS_CALL_FLAGS_NONE, capabilities_timeout_ms,
                           cancellable.get(), &Impl::on_capabilities, hold(*this));
  }

  // Clears `asking` and flushes the whole queue with a single answer.
  static void on_capabilities(GObject* source, GAsyncResult* result, gpointer data) {
    GError* raw_error = nullptr;
    GVariantPtr reply(g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &raw_error));
    GErrorPtr error(raw_error);
    auto self = lock(data);
    release(data);
    if (!self || cancelled(error.get())) return;
    self->asking = false;
    // Stays false unless the list contains "body-markup".
    bool markup = false;
    if (reply) {
      GVariantIter* capabilities = nullptr;
      g_variant_get(reply.get(), "(as)", &capabilities);
      const gchar* capability = nullptr;
      while (g_variant_iter_next(capabilities, "&s", &capability))
        if (g_strcmp0(capability, "body-markup") == 0) markup = true;
      g_variant_iter_free(capabilities);
      // Set only with a reply; after an error it stays unset, so the next delivery asks again.
      self->reads_markup = markup;
    }
    // Without an answer the notifications still go out, as plain text, and the next delivery
    // asks again.
    auto queued = std::exchange(self->waiting, {});
    for (const auto& item : queued) self->send(item.sender, item.notification, markup);
  }

  // Heap context for one Notify reply: the identifier to record against the server's id, and a
  // weak pointer to the center.
  struct NotifyCall {
    Weak center;
    std::string identifier;
  };

  // `markup` is passed on to make_notify_arguments, which builds the body for that server.
  void send(const SenderIdentity& sender, const CenterNotification& notification, bool markup) {
    // The server's default timeout, not our two seconds: a late reply still tells us the id a
    // click will carry.
    g_dbus_connection_call(connection.get(), service_name, object_path, interface_name, "Notify",
                           notify_parameters(make_notify_arguments(sender, notification, markup)),
                           G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, cancellable.get(),
                           &Impl::on_notified, new NotifyCall{weak_from_this(), notification.identifier});
  }

  // The unique_ptr frees the NotifyCall on every path.
  static void on_notified(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<NotifyCall> call(static_cast<NotifyCall*>(data));
    GError* raw_error = nullptr;
    GVariantPtr reply(g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &raw_error));
    GErrorPtr error(raw_error);
    auto self = call->center.lock();
    // After an error or a cancellation there is no reply: nothing is recorded and `delivered` is
    // not reported.
    if (!self || !reply) return;
    guint32 server_id = 0;
    g_variant_get(reply.get(), "(u)", &server_id);
    // From here the server's signals about this id are recognised as ours.
    self->shown[server_id] = call->identifier;
    if (self->delegate) self->delegate->delivered(call->identifier);
  }

  // Returns a copy of our identifier for a server id, or nothing for notifications of other
  // clients.
  std::optional<std::string> ours(std::uint32_t server_id) const {
    auto it = shown.find(server_id);
    if (it == shown.end()) return std::nullopt;
    return it->second;
  }

  // Signals are broadcast to every client: only ids of notifications we showed are ours.
  static void on_action_invoked(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                                GVariant* parameters, gpointer data) {
    auto self = lock(data);
    if (!self || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(us)"))) return;
    guint32 server_id = 0;
    const gchar* action = nullptr;
    g_variant_get(parameters, "(u&s)", &server_id, &action);
    const auto identifier = self->ours(server_id);
    if (!identifier) return;
    // Stays empty when no ActivationToken came for this id before the click.
    std::string token;
    if (auto it = self->activation_tokens.find(server_id); it != self->activation_tokens.end())
      token = std::move(it->second);
    // The token is used once; the notification stays in `shown` until it is closed.
    self->activation_tokens.erase(server_id);
    if (self->delegate) self->delegate->activated(*identifier, token);
  }

  static void on_activation_token(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                                  GVariant* parameters, gpointer data) {
    auto self = lock(data);
    if (!self || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(us)"))) return;
    guint32 server_id = 0;
    const gchar* token = nullptr;
    g_variant_get(parameters, "(u&s)", &server_id, &token);
    // Tokens for notifications of other clients are not kept.
    if (self->ours(server_id)) self->activation_tokens[server_id] = token;
  }

  static void on_notification_closed(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                                     GVariant* parameters, gpointer data) {
    auto self = lock(data);
    if (!self || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(uu)"))) return;
    guint32 server_id = 0, reason = 0;
    g_variant_get(parameters, "(uu)", &server_id, &reason);
    const auto identifier = self->ours(server_id);
    // Closes of notifications of other clients are ignored.
    if (!identifier) return;
    // Gone from the desktop whatever the reason; only the user's own dismissal is reported.
    self->shown.erase(server_id);
    self->activation_tokens.erase(server_id);
    if (reason == closed_by_user && self->delegate) self->delegate->dismissed(*identifier);
  }

  // `shown` is keyed by server id, so the identifier is found by a linear search; an unknown
  // identifier does nothing.
  void remove_delivered(const std::string& identifier) {
    auto it = std::find_if(shown.begin(), shown.end(),
                           [&](const auto& entry) { return entry.second == identifier; });
    if (it == shown.end()) return;
    const std::uint32_t server_id = it->first;
    // Erased before the call, so the NotificationClosed that follows finds no identifier and
    // reports no dismissal.
    shown.erase(it);
    activation_tokens.erase(server_id);
    // No callback: the call goes out without expecting a reply.
    g_dbus_connection_call(connection.get(), service_name, object_path, interface_name, "CloseNotification",
                           g_variant_new("(u)", server_id), nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
                           nullptr, nullptr);
  }
};

// Only stores the bus; nothing connects until the first deliver.
FreedesktopNotificationCenter::FreedesktopNotificationCenter(GDBusConnection* bus)
    : impl_(std::make_shared<Impl>()) {
  impl_->given_bus = GObjectPtr<GDBusConnection>::ref(bus);
}

// Destroying impl_ runs ~Impl unless a callback holds a locked pointer at that moment.
FreedesktopNotificationCenter::~FreedesktopNotificationCenter() = default;

void FreedesktopNotificationCenter::set_delegate(NotificationCenterDelegate* delegate) {
  impl_->delegate = delegate;
}

void FreedesktopNotificationCenter::deliver(const SenderIdentity& sender,
                                            const CenterNotification& notification) {
  impl_->deliver(sender, notification);
}

void FreedesktopNotificationCenter::remove_delivered(const std::string& identifier) {
  impl_->remove_delivered(identifier);
}

}  // namespace orvane::notifications
