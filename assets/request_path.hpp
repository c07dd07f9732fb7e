// From a request URL of the application's origin to the table keys that may answer it.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace orvane::assets {

// The request path: query and fragment cut off, the base URL removed (any other URL asks for the
// root), one trailing "/" removed, percent-decoded with broken UTF-8 replaced by U+FFFD, and
// then "index.html" for an empty path or the path without one leading "/".
std::string request_path(std::string_view request_url);

// "/" + path, or the path itself when it still begins with "/".
std::string key_for_path(std::string_view path);

// The keys tried in order for a request path: the path itself, with ".html", with
// "/index.html", and finally "/index.html", so every path of the origin finds the launcher.
std::array<std::string, 4> lookup_keys(std::string_view path);

}  // namespace orvane::assets
