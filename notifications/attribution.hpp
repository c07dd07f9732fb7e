// Which application the process's notifications are shown as. Decided once per process by the
// first attempt; later attempts change nothing and do not retry.
#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace orvane::notifications {

enum class AttributionOutcome { attributed, failed, already_made };

class Attribution {
 public:
  // Answers whether the desktop knows an application under an identifier (an installed desktop
  // entry, for example).
  using Lookup = std::function<bool(std::string_view identifier)>;

  explicit Attribution(Lookup lookup);

  // The first call looks `identifier` up and stores it when the lookup succeeds. Callers that
  // arrive while that runs wait for it and are then told it was already made.
  AttributionOutcome attribute(std::string_view identifier);

  // The attributed identifier; none before the first attempt or when it failed.
  std::optional<std::string> identifier() const;

 private:
  Lookup lookup_;
  mutable std::mutex lock_;
  bool attempted_ = false;
  std::optional<std::string> identifier_;
};

}  // namespace orvane::notifications
