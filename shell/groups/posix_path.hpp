// Lexical path operations with POSIX rules ("/" separator, ":" list delimiter). Nothing here
// touches the file system; `resolve` only reads the working directory it is given.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orvane::shell::groups::posix_path {

inline constexpr std::string_view separator = "/";
inline constexpr std::string_view delimiter = ":";

bool is_absolute(std::string_view path);

// Removes "." parts, empty parts and resolvable ".." parts; keeps a trailing "/". "" → ".".
std::string normalize(std::string_view path);

// Joins the non-empty parts with "/" and normalizes; no parts → ".".
std::string join(const std::vector<std::string>& parts);

// Right to left until a part is absolute, then relative to `working_directory`; normalized,
// without a trailing "/".
std::string resolve(const std::vector<std::string>& parts, std::string_view working_directory);

// The parent: "/a/b/" → "/a", "a" → ".", "/" → "/".
std::string dirname(std::string_view path);

// The last part, less `suffix` when it ends with it and is longer: "/a/b.txt" → "b.txt".
std::string basename(std::string_view path, std::string_view suffix = {});

// From the last "." of the last part, unless that part starts with its only dot:
// "a.tar.gz" → ".gz", ".profile" → "", "a." → ".".
std::string extname(std::string_view path);

}  // namespace orvane::shell::groups::posix_path
