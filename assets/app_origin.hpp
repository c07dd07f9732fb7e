// The application's own origin: its custom scheme on the reserved loopback host name.
#pragma once

#include <string>
#include <string_view>

namespace orvane::assets {

inline constexpr std::string_view app_scheme = "orvane";
inline constexpr std::string_view app_host = "localhost";
// Scheme, "://", host; no port and an empty path. Request URLs are matched against this text.
inline constexpr std::string_view base_url = "orvane://localhost";

// The URL a web view loads first for an application-relative page path: "index.html" is the
// bare base URL, anything else is joined to the base URL like a relative reference.
std::string first_url(std::string_view app_relative_path);

// Joins `reference` to `base` (an absolute URL) by the generic URI reference-resolution rules.
std::string join_url(std::string_view base, std::string_view reference);

// The origin text a web view's asset answers carry, computed from its first URL: "null" for a
// data URL or a URL without a host, otherwise scheme "://" host, plus ":" port when the URL
// names a port other than its scheme's default.
std::string web_view_origin(std::string_view first_url);

}  // namespace orvane::assets
