// The check every plugin command goes through before it reaches its group.
#include <string>

#include "app/permissions/permission_table.hpp"

namespace orvane::permissions {
namespace {

// A grant applies only to the origin kind it names. A local grant matches any local page, while a
// remote grant also needs its URL pattern to glob-match the page URL.
bool origin_matches(const Grant& grant, const PageOrigin& origin) {
  if (grant.origin_kind != origin.kind) return false;
  return grant.origin_kind == OriginKind::local || glob_match(grant.remote_url_pattern, origin.url);
}

bool any_matches(const std::vector<std::string>& patterns, std::string_view label) {
  for (const auto& pattern : patterns)
    if (glob_match(pattern, label)) return true;
  return false;
}

// The label test passes if either the web view label or the window label matches one of the
// grant's patterns.
bool grant_matches(const Grant& grant, std::string_view window_label, std::string_view webview_label,
                   const PageOrigin& origin) {
  return origin_matches(grant, origin) && (any_matches(grant.webview_patterns, webview_label) ||
                                           any_matches(grant.window_patterns, window_label));
}

}  // namespace

// For example "foo" gives "Command foo not allowed by ACL".
std::string refusal_text(std::string_view command_name) {
  std::string text = "Command ";
  text += command_name;
  text += " not allowed by ACL";
  return text;
}

PermissionJudge::PermissionJudge(CommandPermissionTable table) : table_(std::move(table)) {}

std::optional<std::vector<Grant>> PermissionJudge::judge(std::string_view command_name,
                                                         std::string_view window_label,
                                                         std::string_view webview_label,
                                                         const PageOrigin& origin) const {
  // Names are compared as the bytes the page sent: no trimming, no case folding.
  const std::string name(command_name);
  std::vector<Grant> kept;
  {
    const std::lock_guard hold(lock_);
    // Refusals are checked first: one matching refusal turns the call down even when matching
    // grants exist.
    if (const auto refused = table_.refusals.find(name); refused != table_.refusals.end()) {
      for (const auto& grant : refused->second)
        if (grant_matches(grant, window_label, webview_label, origin)) return std::nullopt;
    }
    const auto entry = table_.grants.find(name);
    // A command with no grant entry at all is refused.
    if (entry == table_.grants.end()) return std::nullopt;
    for (const auto& grant : entry->second)
      if (grant_matches(grant, window_label, webview_label, origin)) kept.push_back(grant);
  }
  // Grants that are listed but none of which match also refuse the call. Otherwise the caller gets
  // copies taken while the lock was held.
  if (kept.empty()) return std::nullopt;
  return kept;
}

}  // namespace orvane::permissions
