#include "notifications/pending_deliveries.hpp"

namespace orvane::notifications {

void PendingDeliveries::insert(const NotificationId& id) {
  std::lock_guard guard(lock_);
  entries_.insert_or_assign(id, std::make_shared<Entry>());
}

bool PendingDeliveries::mark_delivered(const NotificationId& id) {
  std::lock_guard guard(lock_);
  auto it = entries_.find(id);
  if (it == entries_.end()) return false;
  it->second->delivered = true;
  it->second->woken.notify_all();
  return true;
}

bool PendingDeliveries::wait_and_remove(const NotificationId& id, std::chrono::steady_clock::duration limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  std::unique_lock guard(lock_);
  auto it = entries_.find(id);
  if (it == entries_.end()) return false;
  // Keep the entry alive by our own reference: the wait releases the lock.
  const std::shared_ptr<Entry> entry = it->second;
  // steady_clock deadlines sleep on CLOCK_MONOTONIC (pthread_cond_clockwait), so a change of
  // the wall clock neither shortens nor stretches the wait.
  const bool delivered = entry->woken.wait_until(guard, deadline, [&] { return entry->delivered; });
  entries_.erase(id);
  return delivered;
}

bool PendingDeliveries::contains(const NotificationId& id) const {
  std::lock_guard guard(lock_);
  return entries_.count(id) != 0;
}

}  // namespace orvane::notifications
