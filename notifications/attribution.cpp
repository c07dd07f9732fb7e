#include "notifications/attribution.hpp"

#include <utility>

namespace orvane::notifications {

Attribution::Attribution(Lookup lookup) : lookup_(std::move(lookup)) {}

AttributionOutcome Attribution::attribute(std::string_view identifier) {
  // Held across the lookup on purpose: concurrent first callers must wait for the one attempt.
  std::lock_guard guard(lock_);
  if (attempted_) return AttributionOutcome::already_made;
  attempted_ = true;
  bool known = false;
  try {
    known = lookup_ && lookup_(identifier);
  } catch (...) {
    known = false;
  }
  if (!known) return AttributionOutcome::failed;
  identifier_ = std::string(identifier);
  return AttributionOutcome::attributed;
}

std::optional<std::string> Attribution::identifier() const {
  std::lock_guard guard(lock_);
  return identifier_;
}

}  // namespace orvane::notifications
