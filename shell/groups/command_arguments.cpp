/*
 * Reads one named argument of a command and checks its JSON type, turning every mismatch into the
 * bridge's invalid-argument error so callers only test a Result. Each reader first asks the bridge
 * to look the key up and passes a lookup error through unchanged, then checks and converts the
 * value it found. The readers share no state beyond the borrowed command, so a CommandArguments
 * must not outlive it.
 */
#include "shell/groups/command_arguments.hpp"

#include <cmath>

#include "bridge/arguments.hpp"

namespace orvane::shell::groups {

Result<std::string> CommandArguments::text(std::string_view key) const {
  auto value = bridge::required_argument(command_, key);
  if (!value) return value.error();
  if (!value.value()->is_string()) return bridge::invalid_argument(command_, key, "expected text");
  return value.value()->get<std::string>();
}

Result<std::optional<std::string>> CommandArguments::optional_text(std::string_view key) const {
  auto value = bridge::optional_argument(command_, key);
  if (!value) return value.error();
  // The lookup succeeded but produced no value, which counts as success with an empty optional
  // rather than as an error.
  if (!value.value()) return std::optional<std::string>{};
  if (!value.value()->is_string()) return bridge::invalid_argument(command_, key, "expected text or null");
  return std::optional<std::string>{value.value()->get<std::string>()};
}

Result<std::vector<std::string>> CommandArguments::texts(std::string_view key) const {
  auto value = bridge::required_argument(command_, key);
  if (!value) return value.error();
  const bridge::Json& list = *value.value();
  // Built once so that a non-list and a list holding one non-text item get the same text; a single
  // bad item rejects the whole list, e.g. ["a", 1] fails instead of giving ["a"].
  const Error wrong = bridge::invalid_argument(command_, key, "expected a list of texts");
  if (!list.is_array()) return wrong;
  std::vector<std::string> result;
  result.reserve(list.size());
  for (const auto& item : list) {
    if (!item.is_string()) return wrong;
    result.push_back(item.get<std::string>());
  }
  return result;
}

Result<double> CommandArguments::number(std::string_view key) const {
  auto value = bridge::required_argument(command_, key);
  if (!value) return value.error();
  if (!value.value()->is_number()) return bridge::invalid_argument(command_, key, "expected a number");
  return value.value()->get<double>();
}

Result<std::uint64_t> CommandArguments::count(std::string_view key, std::uint64_t max) const {
  auto found = bridge::required_argument(command_, key);
  if (!found) return found.error();
  const bridge::Json& value = *found.value();
  const Error wrong =
      bridge::invalid_argument(command_, key, "expected a whole number from 0 to " + std::to_string(max));
  // JSON numbers come in three kinds, tried in turn: unsigned, signed integer, then floating
  // point; anything else, such as the text "3", reaches the final error.
  if (value.is_number_unsigned()) {
    const auto number = value.get<std::uint64_t>();
    if (number > max) return wrong;
    return number;
  }
  if (value.is_number_integer()) {
    const auto number = value.get<std::int64_t>();
    // The sign test runs before the cast so a negative value cannot wrap to a huge unsigned one;
    // e.g. -1 with max 10 is rejected here.
    if (number < 0 || static_cast<std::uint64_t>(number) > max) return wrong;
    return static_cast<std::uint64_t>(number);
  }
  // JavaScript has one number type: 3.0 may arrive with a fraction part and is still whole.
  if (value.is_number_float()) {
    const double number = value.get<double>();
    // The negated comparison also rejects NaN, because every comparison with NaN is false; 3.0
    // passes and gives 3, 2.5 fails the floor test, and 1e20 with max 100 fails the bound.
    if (!(number >= 0) || number > static_cast<double>(max) || std::floor(number) != number) return wrong;
    return static_cast<std::uint64_t>(number);
  }
  return wrong;
}

Result<bridge::Bytes> CommandArguments::bytes(std::string_view key) const {
  auto found = bridge::required_argument(command_, key);
  if (!found) return found.error();
  const bridge::Json& value = *found.value();
  // A binary value is copied whole with no range check, since each of its elements is already a
  // byte.
  if (value.is_binary()) return bridge::Bytes(value.get_binary().begin(), value.get_binary().end());
  const Error wrong = bridge::invalid_argument(command_, key, "expected a list of byte values");
  if (!value.is_array()) return wrong;
  bridge::Bytes result;
  result.reserve(value.size());
  for (const auto& item : value) {
    if (!item.is_number_unsigned() && !item.is_number_integer()) return wrong;
    // Both integer kinds are read as signed 64-bit and then limited to 0 through 255, so 256 or -1
    // anywhere rejects the whole list.
    const auto byte = item.get<std::int64_t>();
    if (byte < 0 || byte > 255) return wrong;
    result.push_back(static_cast<std::uint8_t>(byte));
  }
  return result;
}

}  // namespace orvane::shell::groups
