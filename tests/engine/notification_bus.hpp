// A private session bus with a notification server on it, for the notification tests:
// python3-dbusmock's notification_daemon, or a server of our own that never answers.
#pragma once

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace orvane::notifications::testing {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr const char* server_name = "org.freedesktop.Notifications";
constexpr const char* server_path = "/org/freedesktop/Notifications";

// Runs the main loop until `done` or `limit`; a short timer keeps the loop waking to check.
inline bool pump_until(const std::function<bool()>& done, std::chrono::milliseconds limit = 10s) {
  const guint ticker = g_timeout_add(
      10, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
  const auto deadline = Clock::now() + limit;
  while (!done() && Clock::now() < deadline) g_main_context_iteration(nullptr, TRUE);
  g_source_remove(ticker);
  return done();
}

inline void pump_for(std::chrono::milliseconds period) {
  const auto until = Clock::now() + period;
  pump_until([&] { return Clock::now() >= until; }, period + 1s);
}

inline pid_t spawn_process(const std::vector<std::string>& command, int* stdout_fd = nullptr,
                           const std::string& bus_address = {}) {
  std::vector<char*> argv;
  for (const auto& word : command) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  gchar** environment = g_get_environ();
  if (!bus_address.empty())
    environment = g_environ_setenv(environment, "DBUS_SESSION_BUS_ADDRESS", bus_address.c_str(), TRUE);
  GPid pid = 0;
  GError* error = nullptr;
  const gboolean started = g_spawn_async_with_pipes(
      nullptr, argv.data(), environment, GSpawnFlags(G_SPAWN_DO_NOT_REAP_CHILD | G_SPAWN_SEARCH_PATH),
      nullptr, nullptr, &pid, nullptr, stdout_fd, nullptr, &error);
  g_strfreev(environment);
  if (!started) {
    ADD_FAILURE() << "cannot start " << command[0] << ": " << error->message;
    g_error_free(error);
    return 0;
  }
  return pid;
}

inline void stop_process(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
}

inline std::string test_directory() {
  static const std::string directory = [] {
    char pattern[] = "/tmp/orvane-notify-XXXXXX";
    return std::string(mkdtemp(pattern));
  }();
  return directory;
}

inline GDBusConnection* test_bus = nullptr;

// A session bus of this test alone, with no activatable services: a notification server
// installed on the machine must not answer in place of the one under test. The notifier is
// handed a connection to it; the process's own session bus is left alone.
class PrivateBus {
 public:
  PrivateBus() {
    const std::string config = test_directory() + "/bus.conf";
    std::ofstream(config) << "<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen>"
                             "<auth>EXTERNAL</auth><policy context=\"default\"><allow send_destination=\"*\" "
                             "eavesdrop=\"true\"/><allow eavesdrop=\"true\"/><allow own=\"*\"/></policy>"
                             "</busconfig>\n";
    int out = -1;
    pid_ = spawn_process({"dbus-daemon", "--config-file=" + config, "--nofork", "--print-address=1"}, &out);
    std::string line;
    char c = 0;
    while (out >= 0 && read(out, &c, 1) == 1 && c != '\n') line += c;
    if (out >= 0) close(out);
    address_ = line;
    GError* error = nullptr;
    test_bus = g_dbus_connection_new_for_address_sync(
        address_.c_str(),
        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                             G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    if (!test_bus) {
      ADD_FAILURE() << "no private bus at '" << address_ << "': " << error->message;
      g_error_free(error);
    }
  }
  ~PrivateBus() {
    if (test_bus) g_object_unref(std::exchange(test_bus, nullptr));
    stop_process(pid_);
  }
  const std::string& address() const { return address_; }

  // Makes this bus the process's session bus. Only possible before anything in the process has
  // connected to the session bus; false when something already had.
  bool use_as_session_bus() {
    g_setenv("DBUS_SESSION_BUS_ADDRESS", address_.c_str(), TRUE);
    GDBusConnection* session = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!session) return false;
    // The bus ends before the process does; that must not end the test with it.
    g_dbus_connection_set_exit_on_close(session, FALSE);
    // Both connections were told the bus's guid when they authenticated.
    const bool ours =
        test_bus && g_strcmp0(g_dbus_connection_get_guid(session), g_dbus_connection_get_guid(test_bus)) == 0;
    g_object_unref(session);
    return ours;
  }

 private:
  pid_t pid_ = 0;
  std::string address_;
};

inline bool name_has_owner(GDBusConnection* bus, const char* name) {
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
      g_variant_new("(s)", name), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 1000, nullptr, nullptr);
  gboolean owned = FALSE;
  if (reply) {
    g_variant_get(reply, "(b)", &owned);
    g_variant_unref(reply);
  }
  return owned;
}

struct MethodCall {
  std::string method;
  GVariant* arguments;  // the call's arguments as one tuple
};

// python3-dbusmock's notification_daemon template, as its own process on the private bus.
class MockDaemon {
 public:
  explicit MockDaemon(const std::string& bus_address) {
    pid_ = spawn_process({"/usr/bin/python3", "-m", "dbusmock", "--template", "notification_daemon", "-p",
                          R"({"capabilities": "actions body body-markup persistence sound"})"},
                         nullptr, bus_address);
    EXPECT_TRUE(pump_until([] { return name_has_owner(test_bus, server_name); })) << "the mock did not start";
  }
  ~MockDaemon() {
    clear();
    stop_process(pid_);
  }

  std::vector<MethodCall>& calls() {
    clear();
    GVariant* reply = g_dbus_connection_call_sync(
        test_bus, server_name, server_path, "org.freedesktop.DBus.Mock", "GetCalls", nullptr,
        G_VARIANT_TYPE("(a(tsav))"), G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
    if (!reply) return calls_;
    GVariantIter* iter = nullptr;
    g_variant_get(reply, "(a(tsav))", &iter);
    guint64 stamp = 0;
    const gchar* method = nullptr;
    GVariantIter* args = nullptr;
    while (g_variant_iter_next(iter, "(t&sav)", &stamp, &method, &args)) {
      GVariantBuilder tuple;
      g_variant_builder_init(&tuple, G_VARIANT_TYPE_TUPLE);
      GVariant* arg = nullptr;
      while (g_variant_iter_next(args, "v", &arg)) {
        g_variant_builder_add_value(&tuple, arg);
        g_variant_unref(arg);
      }
      g_variant_iter_free(args);
      calls_.push_back({method, g_variant_ref_sink(g_variant_builder_end(&tuple))});
    }
    g_variant_iter_free(iter);
    g_variant_unref(reply);
    return calls_;
  }

  // The arguments as the mock recorded them. It keeps values, not D-Bus types (a uint32 comes
  // back as a plain number); the exact signature is checked by the typed server further down.
  std::vector<std::string> calls_of(const std::string& method) {
    std::vector<std::string> printed;
    for (const auto& call : calls())
      if (call.method == method) printed.push_back(print(call.arguments));
    return printed;
  }

  // Title and body of every notification shown so far, in order.
  std::vector<std::pair<std::string, std::string>> shown() {
    std::vector<std::pair<std::string, std::string>> notifications;
    for (const auto& call : calls()) {
      if (call.method != "Notify") continue;
      GVariant* summary = g_variant_get_child_value(call.arguments, 3);
      GVariant* body = g_variant_get_child_value(call.arguments, 4);
      notifications.emplace_back(g_variant_get_string(summary, nullptr), g_variant_get_string(body, nullptr));
      g_variant_unref(summary);
      g_variant_unref(body);
    }
    return notifications;
  }

  // Makes the mock broadcast one of the server's signals.
  void emit(const char* name, const char* signature, GVariant* arguments) {
    GVariantBuilder args;
    g_variant_builder_init(&args, G_VARIANT_TYPE("av"));
    GVariantIter iter;
    g_variant_iter_init(&iter, arguments);
    GVariant* child = nullptr;
    while ((child = g_variant_iter_next_value(&iter))) {
      g_variant_builder_add(&args, "v", child);
      g_variant_unref(child);
    }
    g_variant_unref(g_variant_ref_sink(arguments));
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(
        test_bus, server_name, server_path, "org.freedesktop.DBus.Mock", "EmitSignal",
        g_variant_new("(sssav)", "org.freedesktop.Notifications", name, signature, &args), nullptr,
        G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, &error);
    if (!reply) {
      ADD_FAILURE() << "EmitSignal " << name << ": " << error->message;
      g_error_free(error);
      return;
    }
    g_variant_unref(reply);
  }

  static std::string print(GVariant* value) {
    gchar* text = g_variant_print(value, FALSE);
    std::string printed = text;
    g_free(text);
    return printed;
  }

 private:
  void clear() {
    for (auto& call : calls_) g_variant_unref(call.arguments);
    calls_.clear();
  }
  pid_t pid_ = 0;
  std::vector<MethodCall> calls_;
};

// A notification server that takes calls and never answers Notify (nor, when `silent`,
// anything else): the worst server a desktop can have.
class StalledServer {
 public:
  explicit StalledServer(const std::string& address, bool silent) : silent_(silent) {
    GError* error = nullptr;
    connection_ = g_dbus_connection_new_for_address_sync(
        address.c_str(),
        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                             G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    if (!connection_) {
      ADD_FAILURE() << error->message;
      g_error_free(error);
      return;
    }
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(
        "<node><interface name='org.freedesktop.Notifications'>"
        "<method name='GetCapabilities'><arg type='as' direction='out'/></method>"
        "<method name='Notify'><arg type='s'/><arg type='u'/><arg type='s'/><arg type='s'/><arg type='s'/>"
        "<arg type='as'/><arg type='a{sv}'/><arg type='i'/><arg type='u' direction='out'/></method>"
        "</interface></node>",
        nullptr);
    static const GDBusInterfaceVTable vtable = {&StalledServer::on_call, nullptr, nullptr, {}};
    g_dbus_connection_register_object(connection_, server_path, node->interfaces[0], &vtable, this, nullptr,
                                      nullptr);
    g_dbus_node_info_unref(node);
    owner_ = g_bus_own_name_on_connection(connection_, server_name, G_BUS_NAME_OWNER_FLAGS_NONE, nullptr,
                                          nullptr, nullptr, nullptr);
    EXPECT_TRUE(pump_until([] { return name_has_owner(test_bus, server_name); }));
  }
  ~StalledServer() {
    for (auto* invocation : held_) g_object_unref(invocation);
    if (owner_) g_bus_unown_name(owner_);
    if (connection_) {
      g_dbus_connection_close_sync(connection_, nullptr, nullptr);
      g_object_unref(connection_);
    }
  }
  std::vector<std::string> received;

 private:
  static void on_call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                      GVariant*, GDBusMethodInvocation* invocation, gpointer data) {
    auto* self = static_cast<StalledServer*>(data);
    self->received.push_back(method);
    if (!self->silent_ && g_strcmp0(method, "GetCapabilities") == 0) {
      const gchar* capabilities[] = {"body", "actions", nullptr};
      g_dbus_method_invocation_return_value(invocation, g_variant_new("(^as)", capabilities));
      return;
    }
    self->held_.push_back(G_DBUS_METHOD_INVOCATION(g_object_ref(invocation)));
  }
  bool silent_;
  GDBusConnection* connection_ = nullptr;
  guint owner_ = 0;
  std::vector<GDBusMethodInvocation*> held_;
};

}  // namespace orvane::notifications::testing
