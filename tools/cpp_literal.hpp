// The one way our build-time generators write text into generated C++.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace orvane::tools {

// A quoted C++ string literal. Every byte outside printable ASCII becomes a three-digit octal
// escape, so UTF-8 survives byte for byte and no following character can extend an escape.
inline std::string cpp_string_literal(std::string_view text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c >= 0x20 && c < 0x7f) {
      out += static_cast<char>(c);
    } else {
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\%03o", c);
      out += buffer;
    }
  }
  return out + "\"";
}

}  // namespace orvane::tools
