// A fresh identifier per delivery: a random version-4 UUID, so two equal requests stay two
// separate notifications.
#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/result.hpp"

namespace orvane::notifications {

class NotificationId {
 public:
  using Bytes = std::array<std::uint8_t, 16>;

  // 16 bytes from the kernel's entropy source with the version (4) and variant (10) bits set.
  static Result<NotificationId> random();
  // Reads the canonical text form (8-4-4-4-12 hex digits, either case); nothing for anything else.
  static std::optional<NotificationId> parse(std::string_view text);

  // Canonical lower-case text form, e.g. "6f1c2a3e-8b9d-4e0f-a1b2-c3d4e5f60718".
  std::string text() const;
  const Bytes& bytes() const { return bytes_; }
  auto operator<=>(const NotificationId&) const = default;

 private:
  explicit NotificationId(const Bytes& bytes) : bytes_(bytes) {}
  Bytes bytes_{};
};

}  // namespace orvane::notifications
