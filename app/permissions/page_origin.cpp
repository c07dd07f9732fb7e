// Deciding whether a page is one of ours: same scheme, host and port as the app's own origin.
//
// The URL reaching us is the engine's serialisation of the calling document's origin or URL, so a
// well-formed one is always plain ASCII. Anything this parser does not fully understand is
// classified remote: a misread can only ever cost a local page its commands, never hand them to
// someone else.
#include <cstdint>
#include <optional>
#include <string>

#include "app/permissions/permission_table.hpp"

namespace orvane::permissions {
namespace {

struct OriginParts {
  std::string scheme;  // lower case
  std::string host;    // lower case
  std::optional<std::uint32_t> port;
  bool operator==(const OriginParts&) const = default;
};

bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string lowered(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = lower(c);
  return out;
}

// Host characters of a registered name (letters, digits, "-", ".", "_", "~") or a bracketed
// IP literal. Percent escapes, user info and everything else make the URL unusable here.
bool is_host(std::string_view host) {
  if (host.empty()) return false;
  if (host.front() == '[') {
    if (host.size() < 3 || host.back() != ']') return false;
    for (char c : host.substr(1, host.size() - 2))
      if (!(is_digit(c) || is_alpha(c) || c == ':' || c == '.')) return false;
    return true;
  }
  for (char c : host)
    if (!(is_alpha(c) || is_digit(c) || c == '-' || c == '.' || c == '_' || c == '~')) return false;
  return true;
}

std::optional<OriginParts> parse_origin_parts(std::string_view url) {
  for (char c : url) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte >= 0x7F || c == '\\') return std::nullopt;
  }

  const std::size_t colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0 || !is_alpha(url.front())) return std::nullopt;
  for (char c : url.substr(0, colon))
    if (!(is_alpha(c) || is_digit(c) || c == '+' || c == '-' || c == '.')) return std::nullopt;
  if (url.substr(colon + 1, 2) != "//") return std::nullopt;

  const std::string_view rest = url.substr(colon + 3);
  const std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
  // "orvane://localhost@evil" has the host "evil"; user info never belongs to our origin.
  if (authority.empty() || authority.find('@') != std::string_view::npos) return std::nullopt;

  std::string_view host = authority, port_text;
  const std::size_t host_end = authority.front() == '[' ? authority.find(']') : authority.find(':');
  if (authority.front() == '[' && host_end == std::string_view::npos) return std::nullopt;
  const std::size_t port_colon = authority.front() == '[' ? host_end + 1 : host_end;
  if (port_colon < authority.size()) {
    if (authority[port_colon] != ':') return std::nullopt;
    host = authority.substr(0, port_colon);
    port_text = authority.substr(port_colon + 1);
  }
  if (!is_host(host)) return std::nullopt;

  OriginParts parts{lowered(url.substr(0, colon)), lowered(host), std::nullopt};
  // An empty port ("host:") is the same as none; otherwise decimal digits up to 65535.
  if (!port_text.empty()) {
    std::uint32_t port = 0;
    for (char c : port_text) {
      if (!is_digit(c)) return std::nullopt;
      port = port * 10 + static_cast<std::uint32_t>(c - '0');
      if (port > 65535) return std::nullopt;
    }
    parts.port = port;
  }
  return parts;
}

}  // namespace

PageOrigin classify_origin(std::string_view page_url, std::string_view app_base_url) {
  const auto page = parse_origin_parts(page_url);
  const auto app = parse_origin_parts(app_base_url);
  const bool local = page && app && *page == *app;
  return PageOrigin{local ? OriginKind::local : OriginKind::remote, std::string(page_url)};
}

}  // namespace orvane::permissions
