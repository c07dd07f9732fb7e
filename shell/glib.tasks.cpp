// The main-thread post and the background pool, on GLib's main context and thread pool.
#include <glib.h>

#include <atomic>
#include <cstdio>
#include <exception>
#include <mutex>
#include <thread>

#include "app/tasks.hpp"

namespace orvane {

namespace {

std::thread::id main_thread_id = std::this_thread::get_id();  // static init runs on the main thread

void run_guarded(Task& task, const char* where) {
  try {
    task();
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "orvane: a task on the %s failed: %s\n", where, failure.what());
  } catch (...) {
    std::fprintf(stderr, "orvane: a task on the %s failed\n", where);
  }
}

GThreadPool* pool() {
  static GThreadPool* shared = [] {
    // Deliveries may block a worker for up to two seconds while waiting for the notification
    // server, so keep a few more workers than cores.
    const int workers = std::max(4, static_cast<int>(g_get_num_processors()) * 2);
    return g_thread_pool_new(
        [](gpointer data, gpointer) {
          auto* task = static_cast<Task*>(data);
          run_guarded(*task, "background pool");
          delete task;
        },
        nullptr, workers, FALSE, nullptr);
  }();
  return shared;
}

}  // namespace

// Always queued, even from the main thread itself, so a caller never re-enters its own code.
void post_to_main(Task task) {
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        run_guarded(*static_cast<Task*>(data), "main thread");
        return G_SOURCE_REMOVE;
      },
      new Task(std::move(task)), [](gpointer data) { delete static_cast<Task*>(data); });
}

void spawn(Task task) { g_thread_pool_push(pool(), new Task(std::move(task)), nullptr); }

bool on_main_thread() { return std::this_thread::get_id() == main_thread_id; }

}  // namespace orvane
