/*
 * Lexical path operations done as pure string work. normalize splits on "/" and rebuilds the path.
 * join and resolve build one string and hand it to normalize. dirname, basename and extname look
 * only at the text that remains after trailing slashes are dropped.
 */
#include "shell/groups/posix_path.hpp"

namespace orvane::shell::groups::posix_path {

namespace {

// Keeps at least one character, so "/" and "///" both become "/", while "a//" becomes "a".
std::string_view without_trailing_slashes(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  return path;
}

}  // namespace

bool is_absolute(std::string_view path) { return !path.empty() && path.front() == '/'; }

std::string normalize(std::string_view path) {
  if (path.empty()) return ".";
  const bool absolute = is_absolute(path);
  const bool trailing = path.back() == '/';

  std::vector<std::string_view> kept;
  std::size_t start = 0;
  // Using <= gives a last, empty part when the path ends in "/". For example, "a/./b/../c/" yields
  // a, ., b, .., c and "", keeps a and c, and returns "a/c/".
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view part = path.substr(start, end - start);
    start = end + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      // A ".." cancels the part before it unless that part is itself an unresolved "..", so
      // "../../a" keeps both.
      if (!kept.empty() && kept.back() != "..") {
        kept.pop_back();
      } else if (!absolute) {
        kept.push_back(part);  // a relative path may climb above its start; "/.." stays "/"
      }
      continue;
    }
    kept.push_back(part);
  }

  std::string result = absolute ? "/" : "";
  for (std::size_t i = 0; i < kept.size(); ++i) {
    if (i) result += '/';
    result += kept[i];
  }
  if (result.empty()) result = ".";
  if (trailing && result != "/") result += '/';
  return result;
}

std::string join(const std::vector<std::string>& parts) {
  std::string joined;
  for (const auto& part : parts) {
    if (part.empty()) continue;
    if (!joined.empty()) joined += '/';
    joined += part;
  }
  return normalize(joined);
}

std::string resolve(const std::vector<std::string>& parts, std::string_view working_directory) {
  std::string resolved;
  bool absolute = false;
  // Scans right to left and stops at the first absolute part: {"/x", "/z", "w"} gives "/z/w", and
  // {"a", "b"} with working directory "/home" gives "/home/a/b".
  for (auto it = parts.rbegin(); it != parts.rend() && !absolute; ++it) {
    if (it->empty()) continue;
    resolved = resolved.empty() ? *it : *it + "/" + resolved;
    absolute = is_absolute(*it);
  }
  if (!absolute) resolved = std::string(working_directory) + (resolved.empty() ? "" : "/" + resolved);
  return std::string(without_trailing_slashes(normalize(resolved)));
}

std::string dirname(std::string_view path) {
  if (path.empty()) return ".";
  path = without_trailing_slashes(path);
  if (path == "/") return "/";
  const std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return ".";
  // Trimming the parent as well turns "/a//b" into "/a". An empty parent means the only slash was
  // at the start, as in "/a".
  const std::string_view parent = without_trailing_slashes(path.substr(0, slash));
  return parent.empty() ? "/" : std::string(parent);
}

std::string basename(std::string_view path, std::string_view suffix) {
  path = without_trailing_slashes(path);
  if (path == "/") return "";
  const std::size_t slash = path.rfind('/');
  std::string_view base = slash == std::string_view::npos ? path : path.substr(slash + 1);
  // The suffix is removed only when something remains: ("a.txt", ".txt") gives "a", but (".txt",
  // ".txt") keeps ".txt".
  if (!suffix.empty() && base.size() > suffix.size() && base.ends_with(suffix))
    base.remove_suffix(suffix.size());
  return std::string(base);
}

std::string extname(std::string_view path) {
  const std::string base = basename(path);
  const std::size_t dot = base.rfind('.');
  // ".." ends in a dot that is not at 0, so it needs its own test to answer "".
  if (dot == std::string::npos || dot == 0 || base == "..") return "";
  return base.substr(dot);
}

}  // namespace orvane::shell::groups::posix_path
