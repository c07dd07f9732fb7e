// Deliveries that are waiting for the desktop to confirm them. One lock guards the table; it is
// held to insert, find or remove an entry and released while a delivery sleeps.
#pragma once

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>

#include "notifications/notification_id.hpp"

namespace orvane::notifications {

class PendingDeliveries {
 public:
  void insert(const NotificationId& id);

  // Marks a waiting delivery as confirmed and wakes it; false when `id` is not waiting.
  bool mark_delivered(const NotificationId& id);

  // Sleeps until `id` is confirmed or `limit` has passed on the monotonic clock, then removes
  // the entry. True when confirmed. An id that was never inserted counts as not confirmed.
  bool wait_and_remove(const NotificationId& id, std::chrono::steady_clock::duration limit);

  bool contains(const NotificationId& id) const;

 private:
  struct Entry {
    bool delivered = false;
    std::condition_variable woken;
  };
  mutable std::mutex lock_;
  std::map<NotificationId, std::shared_ptr<Entry>> entries_;
};

}  // namespace orvane::notifications
