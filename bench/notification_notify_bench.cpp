// How long "notify" takes to answer a page while the notification server stalls, next to how
// long the delivery itself waits for that server. The answer must not depend on the wait.
//
// Runs on a private session bus (dbus-daemon from PATH) with a server in this process that takes
// every Notify call and never replies.
#include <gio/gio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/definition.hpp"
#include "app/tasks.hpp"
#include "bridge/command_group.hpp"
#include "notifications/gdbus.desktop_notifier.hpp"
#include "notifications/notification_service.hpp"

namespace {

using Clock = std::chrono::steady_clock;
using orvane::notifications::DeliveryRequest;

// The 5 ms timeout wakes g_main_context_iteration at least that often, so a condition changed from
// a worker thread or by the clock is rechecked without anything else waking the loop.
void pump_until(const std::function<bool()>& done) {
  const guint ticker = g_timeout_add(
      5, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
  while (!done()) g_main_context_iteration(nullptr, TRUE);
  g_source_remove(ticker);
}

double milliseconds(Clock::duration duration) {
  return std::chrono::duration<double, std::milli>(duration).count();
}

// Takes the upper middle for an even count: of 20 values it returns index 10 after sorting.
double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Spawns its own dbus-daemon, reads the bus address from the daemon's stdout and opens two
// separate connections: one owns the notification name and serves it, the other is what the
// notifier sends from.
struct PrivateBus {
  GPid pid = 0;
  std::string address;
  GDBusConnection* client = nullptr;
  GDBusConnection* server = nullptr;

  bool start() {
    char pattern[] = "/tmp/orvane-bench-XXXXXX";
    const std::string config = std::string(mkdtemp(pattern)) + "/bus.conf";
    // Session bus type, listening in /tmp, EXTERNAL authentication and a policy letting any
    // connection own any name and send to any destination.
    std::ofstream(config) << "<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen>"
                             "<auth>EXTERNAL</auth><policy context=\"default\"><allow send_destination=\"*\" "
                             "eavesdrop=\"true\"/><allow eavesdrop=\"true\"/><allow own=\"*\"/></policy>"
                             "</busconfig>\n";
    std::string flag = "--config-file=" + config;
    // --nofork keeps the daemon as the spawned child whose pid the destructor signals;
    // --print-address=1 writes the address to stdout, which is the pipe read below.
    char* argv[] = {const_cast<char*>("dbus-daemon"), flag.data(), const_cast<char*>("--nofork"),
                    const_cast<char*>("--print-address=1"), nullptr};
    int out = -1;
    if (!g_spawn_async_with_pipes(nullptr, argv, nullptr,
                                  GSpawnFlags(G_SPAWN_DO_NOT_REAP_CHILD | G_SPAWN_SEARCH_PATH), nullptr,
                                  nullptr, &pid, nullptr, &out, nullptr, nullptr))
      return false;
    // Reads one byte at a time up to the first newline, which ends the address line.
    char c = 0;
    while (read(out, &c, 1) == 1 && c != '\n') address += c;
    close(out);
    // Authenticates as a client and performs the message bus handshake, so each connection gets
    // its own unique name on the bus.
    const auto flags = GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                            G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION);
    client = g_dbus_connection_new_for_address_sync(address.c_str(), flags, nullptr, nullptr, nullptr);
    server = g_dbus_connection_new_for_address_sync(address.c_str(), flags, nullptr, nullptr, nullptr);
    return client && server;
  }

  // Connections are released before the daemon is stopped; waitpid reaps the child, which
  // G_SPAWN_DO_NOT_REAP_CHILD left to this code.
  ~PrivateBus() {
    if (client) g_object_unref(client);
    if (server) g_object_unref(server);
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
  }
};

// Answers GetCapabilities, holds every Notify call unanswered.
void serve_stalled(GDBusConnection* connection, std::vector<GDBusMethodInvocation*>& held) {
  // Declares GetCapabilities and Notify with the signatures of the freedesktop notification
  // interface: Notify takes eight arguments and returns a uint32 id.
  GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(
      "<node><interface name='org.freedesktop.Notifications'>"
      "<method name='GetCapabilities'><arg type='as' direction='out'/></method>"
      "<method name='Notify'><arg type='s'/><arg type='u'/><arg type='s'/><arg type='s'/><arg type='s'/>"
      "<arg type='as'/><arg type='a{sv}'/><arg type='i'/><arg type='u' direction='out'/></method>"
      "</interface></node>",
      nullptr);
  // Static, so the pointer passed to the registration below stays valid after this function
  // returns.
  static const GDBusInterfaceVTable vtable = {
      [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method, GVariant*,
         GDBusMethodInvocation* invocation, gpointer data) {
        if (g_strcmp0(method, "GetCapabilities") == 0) {
          // Reports "body" and "actions" as the server's capabilities.
          const gchar* capabilities[] = {"body", "actions", nullptr};
          g_dbus_method_invocation_return_value(invocation, g_variant_new("(^as)", capabilities));
          return;
        }
        // Every other call is Notify: it gets an extra reference, is stored in `held` and never
        // receives a reply.
        static_cast<std::vector<GDBusMethodInvocation*>*>(data)->push_back(
            G_DBUS_METHOD_INVOCATION(g_object_ref(invocation)));
      },
      nullptr,
      nullptr,
      {}};
  // `held` is the user data for every method call, so the vector in main must outlive this
  // registration.
  g_dbus_connection_register_object(connection, "/org/freedesktop/Notifications", node->interfaces[0],
                                    &vtable, &held, nullptr, nullptr);
  g_dbus_node_info_unref(node);
  // Waits until the bus confirms the name is owned, so no Notify from the notifier can arrive
  // before a server answers to the name.
  std::atomic<bool> owned{false};
  g_bus_own_name_on_connection(
      connection, "org.freedesktop.Notifications", G_BUS_NAME_OWNER_FLAGS_NONE,
      [](GDBusConnection*, const gchar*, gpointer data) {
        static_cast<std::atomic<bool>*>(data)->store(true);
      },
      nullptr, &owned, nullptr);
  pump_until([&] { return owned.load(); });
}

}  // namespace

int main() {
  PrivateBus bus;
  if (!bus.start()) {
    std::fprintf(stderr, "notification bench: cannot start a private bus (dbus-daemon)\n");
    return 1;
  }
  std::vector<GDBusMethodInvocation*> held;
  serve_stalled(bus.server, held);

  orvane::AppDefinition definition;
  definition.config = orvane::generated_app_config();
  // The notifier speaks on the client connection, so each of its Notify calls reaches the stalled
  // server above.
  auto notifier =
      orvane::notifications::make_desktop_notifier(definition.config.identity.product_name, bus.client);
  // What the page waits for: from the call reaching the service on a worker to the answer
  // arriving on the main thread, as the bridge hands it on. Twenty calls one after another,
  // each answered before the next, while every delivery before it still waits on the server.
  auto measure_answers = [&](orvane::notifications::NotificationService::DeliveryRunner runner,
                             std::vector<double>& answer_ms) {
    // A fresh service for each runner; the result of setup is ignored and its callback does
    // nothing.
    orvane::notifications::NotificationService service(notifier, std::move(runner));
    (void)service.setup(orvane::bridge::SetupContext{definition, [] {}});
    for (int i = 0; i < 20; ++i) {
      std::atomic<bool> answered{false};
      bool resolved_null = false;
      const auto start = Clock::now();
      // handle runs on a pool task as the bridge would call it; Answer delivers the reply on the
      // main thread, where pump_until notices it.
      orvane::spawn([&] {
        orvane::bridge::Command command;
        command.word = "notify";
        command.arguments =
            orvane::bridge::Json{{"options", {{"title", "bench"}, {"body", std::to_string(i)}}}};
        service.handle(command, orvane::bridge::Answer([&](orvane::bridge::Reply reply) {
                         // Only a successful JSON null counts as a correct answer to notify.
                         resolved_null =
                             reply.success && std::get<orvane::bridge::Json>(reply.body).is_null();
                         answered = true;
                       }));
      });
      pump_until([&] { return answered.load(); });
      answer_ms.push_back(milliseconds(Clock::now() - start));
      // The first wrong answer ends this measurement with false, which main reports as a failure.
      if (!resolved_null) return false;
    }
    return true;
  };
  std::vector<double> answer_ms, shared_pool_ms;
  // First run with spawn_delivery, second with deliveries queued on the shared pool; || skips the
  // second run when the first fails.
  if (!measure_answers(&orvane::notifications::spawn_delivery, answer_ms) ||
      !measure_answers([](std::function<void()> task) { orvane::spawn(std::move(task)); }, shared_pool_ms)) {
    std::fprintf(stderr, "notification bench: notify did not answer null\n");
    return 1;
  }
  // Let the deliveries of both rounds run out before timing one on its own.
  const auto drained = Clock::now() + std::chrono::seconds(5);
  // A fixed five seconds of pumping, regardless of how many deliveries are still outstanding.
  pump_until([&] { return Clock::now() >= drained; });

  // What a delivery waits for the same server, measured on a worker as the service runs it.
  constexpr int deliveries = 3;
  std::vector<double> delivery_ms;
  for (int i = 0; i < deliveries; ++i) {
    std::atomic<bool> done{false};
    const auto start = Clock::now();
    // The server never replies, so each deliver returns only once the notifier stops waiting; that
    // wait is what gets timed.
    orvane::spawn([&] {
      notifier->deliver(DeliveryRequest{"bench", "", "delivery", std::nullopt});
      done = true;
    });
    pump_until([&] { return done.load(); });
    delivery_ms.push_back(milliseconds(Clock::now() - start));
  }

  const double answer = median(answer_ms);
  // The slowest answer, which decides the exit status below.
  const double worst = *std::max_element(answer_ms.begin(), answer_ms.end());
  const double delivery = median(delivery_ms);
  std::printf("notify answer while the server stalls: median %.3f ms, max %.3f ms over %zu calls\n", answer,
              worst, answer_ms.size());
  std::printf("  (deliveries on the shared pool instead: median %.3f ms, max %.3f ms)\n",
              median(shared_pool_ms), *std::max_element(shared_pool_ms.begin(), shared_pool_ms.end()));
  std::printf("delivery wait for the same server:     median %.1f ms over %d deliveries\n", delivery,
              deliveries);
  std::printf("answer / delivery wait:                %.5f\n", answer / delivery);
  // Counts the Notify calls that reached the server during both measurements.
  std::printf("Notify calls the server holds:         %zu\n", held.size());
  // Drops the extra references taken in serve_stalled.
  for (auto* invocation : held) g_object_unref(invocation);
  // Passes only when the slowest answer took under a tenth of the median delivery wait: with a 200
  // ms wait, every answer must come within 20 ms.
  return worst < delivery / 10 ? 0 : 1;
}
