// The per-run secret every bridge call must carry. Never logged, stored or exposed to pages.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "app/result.hpp"

namespace orvane {

// Fills `buffer` from the kernel's entropy source (getrandom), in requests of at most 256 bytes.
Result<void> fill_random(std::span<std::uint8_t> buffer);

// 16 random bytes, Z85-encoded: 20 characters.
Result<std::string> make_invoke_key();

}  // namespace orvane
