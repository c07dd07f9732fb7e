// Typed reading of a command's JSON arguments, on top of the bridge's argument lookup so that
// every group words its argument errors the same way.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/result.hpp"
#include "bridge/command_group.hpp"

namespace orvane::shell::groups {

class CommandArguments {
 public:
  explicit CommandArguments(const bridge::Command& command) : command_(command) {}

  Result<std::string> text(std::string_view key) const;
  // Absent or null gives nothing; any other non-text value is an error.
  Result<std::optional<std::string>> optional_text(std::string_view key) const;
  Result<std::vector<std::string>> texts(std::string_view key) const;
  Result<double> number(std::string_view key) const;
  // A whole number in [0, max].
  Result<std::uint64_t> count(std::string_view key, std::uint64_t max) const;
  // A list of byte values (how the transport writes a Uint8Array or ArrayBuffer).
  Result<bridge::Bytes> bytes(std::string_view key) const;

  // The raw bytes when the page sent binary data instead of a JSON object.
  const bridge::Bytes* raw_bytes() const { return std::get_if<bridge::Bytes>(&command_.arguments); }

 private:
  const bridge::Command& command_;
};

}  // namespace orvane::shell::groups
