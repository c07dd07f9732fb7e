/*
 * Makes, reads and writes the 16-byte random notification identifier. random sets the version and
 * variant bits on entropy bytes, parse reads the 36-character dashed hex form into the same bytes,
 * and text writes that form back in lower case, so text and parse round-trip.
 */
#include "notifications/notification_id.hpp"

#include "app/invoke_key.hpp"

namespace orvane::notifications {

namespace {

constexpr std::array<std::size_t, 4> dash_positions{8, 13, 18, 23};
constexpr std::size_t text_length = 36;

// Returns -1 for anything that is not a hex digit, and parse rejects the text on it.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool is_dash_position(std::size_t index) {
  for (std::size_t position : dash_positions)
    if (index == position) return true;
  return false;
}

}  // namespace

Result<NotificationId> NotificationId::random() {
  Bytes bytes{};
  if (auto filled = fill_random(bytes); !filled) return filled.error();
  // The high nibble becomes 4, e.g. 0xAB becomes 0x4B.
  bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0f) | 0x40);
  // The top two bits become 10, e.g. 0xFF becomes 0xBF.
  bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3f) | 0x80);
  return NotificationId(bytes);
}

std::optional<NotificationId> NotificationId::parse(std::string_view text) {
  if (text.size() != text_length) return std::nullopt;
  Bytes bytes{};
  std::size_t nibble = 0;
  // The 32 digits fill the 16 bytes in order: an even nibble index is the high half, e.g. "6f"
  // gives 0x6f.
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (is_dash_position(i)) {
      if (text[i] != '-') return std::nullopt;
      continue;
    }
    const int value = hex_value(text[i]);
    if (value < 0) return std::nullopt;
    bytes[nibble / 2] = static_cast<std::uint8_t>(bytes[nibble / 2] | (nibble % 2 ? value : value << 4));
    ++nibble;
  }
  return NotificationId(bytes);
}

std::string NotificationId::text() const {
  static constexpr char digits[] = "0123456789abcdef";
  std::string text;
  text.reserve(text_length);
  for (std::size_t i = 0; i < bytes_.size(); ++i) {
    // A dash goes in whenever the text has reached 8, 13, 18 or 23 characters, e.g. after the
    // fourth byte.
    if (is_dash_position(text.size())) text += '-';
    text += digits[bytes_[i] >> 4];
    text += digits[bytes_[i] & 0x0f];
  }
  return text;
}

}  // namespace orvane::notifications
