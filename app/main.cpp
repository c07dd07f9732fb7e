// Process entry: the start-up sequence, in order, and nothing else.
#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "app/definition.hpp"
#include "assets/asset_source.hpp"
#include "notifications/notification_service.hpp"
#include "shell/shell.hpp"

namespace {

[[noreturn]] void fail_start_up(const std::string& message) {
  std::fprintf(stderr, "orvane: %s\n", message.c_str());
  std::exit(101);
}

// The generated definition is one very large routine; build it on a thread with a big stack
// rather than enlarging the main thread's.
orvane::AppDefinition build_definition_on_large_stack() {
  struct Job {
    std::optional<orvane::Result<orvane::AppDefinition>> result;
  } job;

  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, 8 * 1024 * 1024);
  pthread_t thread;
  const int created = pthread_create(
      &thread, &attributes,
      [](void* data) -> void* {
        pthread_setname_np(pthread_self(), "orvane-definition");
        auto* job = static_cast<Job*>(data);
        job->result.emplace(orvane::build_app_definition(orvane::assets::embedded_assets()));
        return nullptr;
      },
      &job);
  pthread_attr_destroy(&attributes);
  if (created != 0) fail_start_up(std::string("unable to create thread with 8MiB stack: ") + std::strerror(created));
  pthread_join(thread, nullptr);

  if (!job.result || !*job.result) {
    if (job.result) std::fprintf(stderr, "orvane: %s\n", job.result->error().message.c_str());
    fail_start_up("creating the generated application definition failed");
  }
  return std::move(*job.result).value();
}

}  // namespace

int main() {
  // Steps 1–3: the invoke key, the transport script, the builder's defaults.
  auto builder = orvane::shell::ShellBuilder::create();
  if (!builder) fail_start_up(builder.error().message);

  // Step 4: the notification service, as the command group "notification".
  builder.value().register_group(orvane::notifications::make_notification_service());

  // Step 5: the application definition, on its own thread.
  orvane::AppDefinition definition = build_definition_on_large_stack();

  // Step 6: the shell.
  auto shell = orvane::shell::Shell::build(std::move(builder).value(), std::move(definition));
  if (!shell) fail_start_up("running the application failed: " + shell.error().message);

  // Step 7: the event loop owns the main thread from here on.
  const int status = shell.value()->run();
  std::exit(status);
}
