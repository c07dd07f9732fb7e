/*
 * Turns a request URL into an application-relative path and the table keys tried for it.
 * request_path strips the query, fragment and base URL, percent-decodes the rest and repairs its
 * UTF-8; lookup_keys builds four candidates through key_for_path.
 */
#include "assets/request_path.hpp"

#include <optional>

#include "assets/app_origin.hpp"
#include "assets/utf8_text.hpp"

namespace orvane::assets {
namespace {

std::optional<int> hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return std::nullopt;
}

// "%XY" with two hex digits becomes that byte; a "%" not followed by two hex digits stays as is.
std::string percent_decode(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Two characters must follow the '%', so in "a%4" the '%' is kept as it is.
    if (text[i] == '%' && i + 2 < text.size()) {
      const auto high = hex_value(text[i + 1]);
      const auto low = hex_value(text[i + 2]);
      if (high && low) {
        bytes.push_back(static_cast<char>(*high * 16 + *low));
        i += 2;
        continue;
      }
    }
    bytes.push_back(text[i]);
  }
  return bytes;
}

}  // namespace

std::string request_path(std::string_view request_url) {
  std::string_view text = request_url.substr(0, request_url.find_first_of("?#"));
  std::string_view path = text.starts_with(base_url) ? text.substr(base_url.size()) : std::string_view{};
  if (path.ends_with('/')) path.remove_suffix(1);
  std::string decoded = utf8_lossy(percent_decode(path));
  if (decoded.empty()) return "index.html";
  if (decoded.front() == '/') decoded.erase(0, 1);
  return decoded;
}

std::string key_for_path(std::string_view path) {
  if (path.starts_with('/')) return std::string(path);
  std::string key = "/";
  key.append(path);
  return key;
}

std::array<std::string, 4> lookup_keys(std::string_view path) {
  // For "docs" the keys are "/docs", "/docs.html", "/docs/index.html" and "/index.html".
  const std::string text(path);
  return {key_for_path(text), key_for_path(text + ".html"), key_for_path(text + "/index.html"),
          "/index.html"};
}

}  // namespace orvane::assets
