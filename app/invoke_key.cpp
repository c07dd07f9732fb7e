/*
 * Makes the per-run invoke key. fill_random reads kernel entropy into a buffer, and
 * make_invoke_key draws 16 bytes, Z85-encodes them and zeroes the raw bytes.
 */
#include "app/invoke_key.hpp"

#include <sys/random.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include "app/z85.hpp"

namespace orvane {

Result<void> fill_random(std::span<std::uint8_t> buffer) {
  std::size_t filled = 0;
  while (filled < buffer.size()) {
    const std::size_t request = std::min<std::size_t>(256, buffer.size() - filled);
    const ssize_t got = getrandom(buffer.data() + filled, request, 0);
    // A signal interruption retries the same request, and short reads just loop. Any other failure
    // ends the call with the errno text.
    if (got < 0) {
      if (errno == EINTR) continue;
      return make_error(std::string("the system entropy source failed: ") + std::strerror(errno));
    }
    filled += static_cast<std::size_t>(got);
  }
  return {};
}

Result<std::string> make_invoke_key() {
  std::array<std::uint8_t, 16> bytes{};
  if (auto filled = fill_random(bytes); !filled) return filled.error();
  auto key = z85_encode(bytes);
  std::fill(bytes.begin(), bytes.end(), 0);
  return std::move(*key);
}

}  // namespace orvane
