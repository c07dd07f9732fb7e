/*
 * Resolves relative references against URLs and derives the origin text of a web view's first URL.
 * split_url cuts text into scheme, authority, path, query and fragment without validating them.
 * join_url chooses each part from the base or the reference, normalizes the path with
 * remove_dot_segments and reassembles the result with compose. web_view_origin reuses split_url,
 * drops userinfo, separates host from port and lowercases the host of special schemes.
 */
#include "assets/app_origin.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>

namespace orvane::assets {
namespace {

// Views into the caller's text; each optional tells an absent part from an empty one, so "a?"
// keeps an empty query and compose writes the "?" back.
struct UrlParts {
  std::optional<std::string_view> scheme;
  std::optional<std::string_view> authority;
  std::string_view path;
  std::optional<std::string_view> query;
  std::optional<std::string_view> fragment;
};

bool is_scheme_char(char c, bool first) {
  const auto u = static_cast<unsigned char>(c);
  if (std::isalpha(u)) return true;
  return !first && (std::isdigit(u) || c == '+' || c == '-' || c == '.');
}

// Splits a URI reference into its five components without validating them.
UrlParts split_url(std::string_view text) {
  UrlParts parts;
  const auto colon = text.find(':');
  // A colon ends a scheme only if it is not first, comes before any '/', '?' or '#', and follows
  // only scheme characters; so "a/b:c" and ":x" have no scheme and stay a path.
  if (colon != std::string_view::npos && colon > 0 && text.find_first_of("/?#") > colon &&
      std::all_of(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(colon),
                  [&, first = true](char c) mutable {
                    const bool ok = is_scheme_char(c, first);
                    first = false;
                    return ok;
                  })) {
    parts.scheme = text.substr(0, colon);
    text.remove_prefix(colon + 1);
  }
  // The fragment is cut first so that a '?' inside it is not taken as the start of the query.
  if (const auto hash = text.find('#'); hash != std::string_view::npos) {
    parts.fragment = text.substr(hash + 1);
    text = text.substr(0, hash);
  }
  if (const auto question = text.find('?'); question != std::string_view::npos) {
    parts.query = text.substr(question + 1);
    text = text.substr(0, question);
  }
  if (text.starts_with("//")) {
    text.remove_prefix(2);
    const auto end = text.find('/');
    parts.authority = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end);
  }
  parts.path = text;
  return parts;
}

// Consumes input from the front and moves whole segments to output, where "/../" removes the last
// one. Example: "/a/b/../c" appends "/a" and "/b", then "/../c" erases "/b" and leaves "/c", which
// gives "/a/c".
std::string remove_dot_segments(std::string_view input) {
  std::string output;
  while (!input.empty()) {
    if (input.starts_with("../")) {
      input.remove_prefix(3);
    } else if (input.starts_with("./")) {
      input.remove_prefix(2);
    } else if (input.starts_with("/./")) {
      input.remove_prefix(2);
    } else if (input == "/.") {
      input = "/";
    } else if (input.starts_with("/../") || input == "/..") {
      // Exactly "/.." becomes "/" so a trailing slash survives; otherwise the next segment keeps
      // its leading slash.
      input = input.size() == 3 ? std::string_view("/") : input.substr(3);
      const auto last = output.rfind('/');
      output.erase(last == std::string::npos ? 0 : last);
    } else if (input == "." || input == "..") {
      input = {};
    } else {
      const auto next = input.find('/', 1);
      output.append(input.substr(0, next));
      input = next == std::string_view::npos ? std::string_view{} : input.substr(next);
    }
  }
  return output;
}

// Rebuilds the URL around a separately computed path; parts.path is never read here.
std::string compose(const UrlParts& parts, std::string_view path) {
  std::string url;
  if (parts.scheme) url.append(*parts.scheme).push_back(':');
  if (parts.authority) url.append("//").append(*parts.authority);
  url.append(path);
  if (parts.query) url.append("?").append(*parts.query);
  if (parts.fragment) url.append("#").append(*parts.fragment);
  return url;
}

std::string ascii_lower(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

// Schemes whose URLs have a default port; a parsed URL does not carry that port.
std::optional<std::string_view> default_port(std::string_view scheme) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 5> ports{
      {{"http", "80"}, {"https", "443"}, {"ws", "80"}, {"wss", "443"}, {"ftp", "21"}}};
  for (const auto& [name, port] : ports) {
    if (name == scheme) return port;
  }
  return std::nullopt;
}

// Special means one of the five schemes with a default port, or "file"; only these get a
// lowercased host in the origin.
bool is_special(std::string_view scheme) { return default_port(scheme) || scheme == "file"; }

}  // namespace

std::string join_url(std::string_view base_text, std::string_view reference_text) {
  const UrlParts base = split_url(base_text);
  const UrlParts reference = split_url(reference_text);
  UrlParts target;
  std::string path;
  if (reference.scheme) {
    target = reference;
    path = remove_dot_segments(reference.path);
  } else if (reference.authority) {
    target = reference;
    target.scheme = base.scheme;
    path = remove_dot_segments(reference.path);
  } else {
    target.scheme = base.scheme;
    target.authority = base.authority;
    target.fragment = reference.fragment;
    // An empty reference path keeps the base path, and also the base query unless the reference
    // has one; the fragment always comes from the reference.
    if (reference.path.empty()) {
      path = base.path;
      target.query = reference.query ? reference.query : base.query;
    } else {
      target.query = reference.query;
      if (reference.path.starts_with('/')) {
        path = remove_dot_segments(reference.path);
      } else if (base.authority && base.path.empty()) {
        path = remove_dot_segments("/" + std::string(reference.path));
      } else {
        // Otherwise everything after the base's last '/' is replaced: base path "/a/b" with "c"
        // gives "/a/c"; a base path without '/' contributes nothing.
        const auto slash = base.path.rfind('/');
        std::string merged(slash == std::string_view::npos ? std::string_view{}
                                                           : base.path.substr(0, slash + 1));
        merged.append(reference.path);
        path = remove_dot_segments(merged);
      }
    }
  }
  return compose(target, path);
}

std::string first_url(std::string_view app_relative_path) {
  if (app_relative_path == "index.html") return std::string(base_url);
  return join_url(base_url, app_relative_path);
}

std::string web_view_origin(std::string_view url) {
  constexpr std::string_view opaque = "null";
  const UrlParts parts = split_url(url);
  if (!parts.scheme) return std::string(opaque);
  const std::string scheme = ascii_lower(*parts.scheme);
  // The scheme is compared lowercased, so "DATA:" is opaque too; a URL without a "//" authority,
  // like "mailto:x", also gives "null".
  if (scheme == "data" || !parts.authority) return std::string(opaque);

  std::string_view authority = *parts.authority;
  if (const auto at = authority.rfind('@'); at != std::string_view::npos) {
    authority.remove_prefix(at + 1);
  }
  std::string_view host = authority;
  std::string_view port;
  const auto bracket = authority.find(']');
  // The search starts at the closing bracket, so the colons in "[::1]:9" are skipped and the host
  // stays "[::1]" with port "9".
  const auto colon = authority.find(':', bracket == std::string_view::npos ? 0 : bracket);
  if (colon != std::string_view::npos) {
    host = authority.substr(0, colon);
    port = authority.substr(colon + 1);
  }
  if (host.empty()) return std::string(opaque);
  if (!std::all_of(port.begin(), port.end(), [](unsigned char c) { return std::isdigit(c); })) {
    return std::string(opaque);
  }
  while (port.size() > 1 && port.front() == '0') port.remove_prefix(1);

  std::string origin = scheme;
  origin.append("://").append(is_special(scheme) ? ascii_lower(host) : std::string(host));
  if (!port.empty() && default_port(scheme) != port) origin.append(":").append(port);
  return origin;
}

}  // namespace orvane::assets
