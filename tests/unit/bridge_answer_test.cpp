// An answer is delivered once, on the main thread, however many threads race to give it; one
// that nobody gives still lets go of the channel's end on the main thread.
#include <glib.h>

#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/tasks.hpp"
#include "bridge/command_group.hpp"

namespace orvane::bridge {
namespace {

void pump_until(const std::function<bool()>& done) {
  const gint64 deadline = g_get_monotonic_time() + 5 * G_USEC_PER_SEC;
  while (!done() && g_get_monotonic_time() < deadline) g_main_context_iteration(nullptr, FALSE);
}

TEST(BridgeAnswer, FirstOfManyRacingAnswersIsDeliveredOnceOnTheMainThread) {
  std::atomic<int> deliveries = 0;
  std::atomic<bool> off_main = false;
  Json delivered;
  Answer answer([&](Reply reply) {
    if (!on_main_thread()) off_main = true;
    delivered = std::get<Json>(reply.body);
    ++deliveries;
  });
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([answer, i] {
      if (i % 2)
        answer.resolve(i);
      else
        answer.reject(i);
    });
  for (auto& thread : threads) thread.join();
  EXPECT_TRUE(answer.answered());
  // Nothing runs before the main loop does.
  EXPECT_EQ(deliveries, 0);
  pump_until([&] { return deliveries > 0; });
  for (int i = 0; i < 20; ++i) g_main_context_iteration(nullptr, FALSE);
  EXPECT_EQ(deliveries, 1);
  EXPECT_FALSE(off_main);
  EXPECT_TRUE(delivered.is_number_integer());
}

TEST(BridgeAnswer, AnUnansweredCallReleasesItsDeliveryOnTheMainThread) {
  struct Watch {
    explicit Watch(std::atomic<bool>* flag) : released_on_main(flag) {}
    ~Watch() { released_on_main->store(on_main_thread()); }
    std::atomic<bool>* released_on_main;
  };
  std::atomic<bool> released_on_main = false;
  {
    auto watch = std::make_shared<Watch>(&released_on_main);
    Answer answer([watch](Reply) {});
    watch.reset();
    std::thread([moved = std::move(answer)] {}).join();
  }
  pump_until([&] { return released_on_main.load(); });
  EXPECT_TRUE(released_on_main);
}

}  // namespace
}  // namespace orvane::bridge
