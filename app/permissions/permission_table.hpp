// The compiled-in table that decides which page may run which named command.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvane::permissions {

enum class OriginKind { local, remote };

struct Grant {
  std::vector<std::string> window_patterns;
  std::vector<std::string> webview_patterns;
  OriginKind origin_kind = OriginKind::local;
  std::string remote_url_pattern;   // only for OriginKind::remote
  std::optional<std::string> scope;  // key of a scope record; unused by this application
  bool operator==(const Grant&) const = default;
};

struct Permission {
  std::string identifier;
  std::vector<std::string> commands_allowed;
  std::vector<std::string> commands_refused;
};

struct PermissionSet {
  std::string identifier;
  std::string description;
  std::vector<std::string> permissions;
};

struct GroupCatalogue {
  PermissionSet default_set;
  std::map<std::string, Permission> permissions;
};

struct ScopeRecord {
  std::vector<std::string> allow;
  std::vector<std::string> deny;
};

struct CommandPermissionTable {
  std::map<std::string, std::vector<Grant>> grants;
  std::map<std::string, std::vector<Grant>> refusals;
  std::map<std::string, ScopeRecord> command_scopes;
  std::map<std::string, ScopeRecord> global_scopes;
  // Group key to catalogue, in insertion order ("core", "core:app", …, "notification").
  std::vector<std::pair<std::string, GroupCatalogue>> catalogue;
};

// Generated at build time from the catalogue and grant data in app/permissions/.
CommandPermissionTable build_command_permission_table();

// Where the calling page comes from: our own origin (local) or anywhere else (remote, with its URL).
struct PageOrigin {
  OriginKind kind = OriginKind::remote;
  std::string url;
};

// Classifies `page_url` against the application's own origin: same scheme, host and port is local.
PageOrigin classify_origin(std::string_view page_url, std::string_view app_base_url);

// "Command <name> not allowed by ACL": made here and nowhere else.
std::string refusal_text(std::string_view command_name);

// Glob match for window and web view labels: `*` any run, `?` one character, the rest literal.
bool glob_match(std::string_view pattern, std::string_view text);

// The table behind one lock, held only for a lookup and the copy of the matching grants.
class PermissionJudge {
 public:
  explicit PermissionJudge(CommandPermissionTable table);

  // The matching grants, or nothing when the call is refused.
  std::optional<std::vector<Grant>> judge(std::string_view command_name, std::string_view window_label,
                                          std::string_view webview_label, const PageOrigin& origin) const;

 private:
  mutable std::mutex lock_;
  CommandPermissionTable table_;
};

}  // namespace orvane::permissions
