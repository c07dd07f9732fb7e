// Build-time generator: resolves the permission catalogue and the grant declaration in
// app/permissions/ into the C++ that defines build_command_permission_table().
// Usage: gen_permissions <catalogue.json> <grants.json> <output.cpp>
//
// Any unknown group, set, permission or command word stops the build with a message naming the
// file and the entry, so a typo in the data can never quietly grant or drop a command.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cpp_literal.hpp"

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

struct Permission {
  std::string identifier;
  std::vector<std::string> allowed;  // command words
  std::vector<std::string> refused;
};

struct Group {
  std::string key;            // "core", "core:app", "notification"
  std::string command_group;  // "app", "notification"; empty for "core", which has no commands
  std::string file;
  std::vector<std::string> words;
  std::vector<std::string> default_set;
  std::map<std::string, Permission> permissions;
};

struct DeclaredGrant {
  std::vector<std::string> windows;
  std::vector<std::string> webviews;
  std::optional<std::string> remote_url_pattern;  // nothing: local pages
};

// Command names a set of permission entries resolves to.
struct Resolution {
  std::set<std::string> allowed;
  std::set<std::string> refused;
};

[[noreturn]] void fail(const std::string& where, const std::string& message) {
  throw std::runtime_error(where + ": " + message);
}

json read_json(const fs::path& path) {
  std::ifstream in(path);
  if (!in) fail(path.string(), "cannot open");
  try {
    return json::parse(in);
  } catch (const json::exception& error) {
    fail(path.string(), std::string("not valid JSON: ") + error.what());
  }
}

void reject_unknown_keys(const json& object, const std::set<std::string>& known, const std::string& where) {
  if (!object.is_object()) fail(where, "expected a JSON object");
  for (const auto& item : object.items())
    if (!known.contains(item.key())) fail(where, "unknown key \"" + item.key() + "\"");
}

std::vector<std::string> text_list(const json& object, const char* key, const std::string& where) {
  if (!object.contains(key)) fail(where, std::string("missing \"") + key + "\"");
  const json& list = object.at(key);
  if (!list.is_array()) fail(where, std::string("\"") + key + "\" must be a list of texts");
  std::vector<std::string> out;
  for (const auto& item : list) {
    if (!item.is_string()) fail(where, std::string("\"") + key + "\" must be a list of texts");
    out.push_back(item.get<std::string>());
  }
  return out;
}

bool is_word(const std::string& text) {
  if (text.empty() || text.front() < 'a' || text.front() > 'z') return false;
  for (char c : text)
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
  return true;
}

std::string dashed(std::string word) {
  for (char& c : word)
    if (c == '_') c = '-';
  return word;
}

class Catalogue {
 public:
  explicit Catalogue(const fs::path& index_path) {
    const std::string where = index_path.string();
    const json index = read_json(index_path);
    reject_unknown_keys(index, {"about", "groups"}, where);
    if (!index.contains("groups") || !index.at("groups").is_array())
      fail(where, "missing the \"groups\" list");
    for (const auto& entry : index.at("groups")) {
      reject_unknown_keys(entry, {"key", "file"}, where + " (groups)");
      if (!entry.contains("key") || !entry.contains("file") || !entry.at("key").is_string() ||
          !entry.at("file").is_string())
        fail(where, "every group needs a \"key\" and a \"file\"");
      load_group(entry.at("key").get<std::string>(),
                 index_path.parent_path() / entry.at("file").get<std::string>());
    }
    // Check every default set now, also those no grant uses, so a dead typo cannot hide.
    for (const auto& group : groups_) {
      Resolution unused;
      std::vector<std::string> open_sets;
      resolve(group.key, "default", group.key, unused, open_sets);
    }
  }

  const std::vector<Group>& groups() const { return groups_; }

  // Resolves one entry of a set. `context` is the group whose set the entry stands in (empty in
  // the grant declaration, where every entry names its group).
  void resolve(const std::string& context, const std::string& entry, const std::string& where,
               Resolution& into, std::vector<std::string>& open_sets) const {
    std::string key = context, name = entry;
    if (const auto colon = entry.rfind(':'); colon != std::string::npos) {
      key = entry.substr(0, colon);
      name = entry.substr(colon + 1);
    } else if (context.empty()) {
      fail(where, "\"" + entry + "\" must name its group, as \"<group key>:" + entry + "\"");
    }
    const Group* group = find(key);
    if (group == nullptr) {
      fail(where, std::string("unknown ") + (name == "default" ? "permission set" : "permission") + " \"" +
                      entry + "\": there is no group \"" + key + "\"");
    }
    if (name == "default") {
      for (const auto& open : open_sets)
        if (open == key) fail(where, "the default set of \"" + key + "\" includes itself");
      open_sets.push_back(key);
      for (const auto& inner : group->default_set)
        resolve(key, inner, "default set of \"" + key + "\" (" + group->file + ")", into, open_sets);
      open_sets.pop_back();
      return;
    }
    const auto found = group->permissions.find(name);
    if (found == group->permissions.end()) {
      for (const char* prefix : {"allow-", "deny-"}) {
        if (name.starts_with(prefix)) {
          fail(where, "unknown permission \"" + entry + "\": group \"" + key + "\" has no command word \"" +
                          name.substr(std::string(prefix).size()) +
                          "\" (words are written with \"-\" for \"_\")");
        }
      }
      fail(where,
           "unknown permission \"" + entry + "\": expected \"default\", \"allow-<word>\" or \"deny-<word>\"");
    }
    for (const auto& word : found->second.allowed) into.allowed.insert(command_name(*group, word));
    for (const auto& word : found->second.refused) into.refused.insert(command_name(*group, word));
  }

 private:
  static std::string command_name(const Group& group, const std::string& word) {
    return "plugin:" + group.command_group + "|" + word;
  }

  const Group* find(const std::string& key) const {
    for (const auto& group : groups_)
      if (group.key == key) return &group;
    return nullptr;
  }

  void load_group(const std::string& key, const fs::path& path) {
    const std::string where = path.string();
    if (find(key) != nullptr) fail(where, "group \"" + key + "\" is listed twice");
    Group group;
    group.key = key;
    group.file = where;
    if (key.starts_with("core:")) {
      group.command_group = key.substr(5);
      if (!is_word(group.command_group)) fail(where, "bad group key \"" + key + "\"");
    } else if (key != "core") {
      if (!is_word(key)) fail(where, "bad group key \"" + key + "\"");
      group.command_group = key;
    }

    const json data = read_json(path);
    reject_unknown_keys(data, {"commands", "default"}, where);
    group.words = text_list(data, "commands", where);
    group.default_set = text_list(data, "default", where);
    if (key == "core" && !group.words.empty()) fail(where, "the \"core\" key holds no commands of its own");

    for (const auto& word : group.words) {
      if (!is_word(word))
        fail(where, "bad command word \"" + word + "\" (lower case letters, digits and \"_\")");
      const std::string allow = "allow-" + dashed(word), deny = "deny-" + dashed(word);
      if (group.permissions.contains(allow)) fail(where, "command word \"" + word + "\" is listed twice");
      group.permissions[allow] = Permission{allow, {word}, {}};
      group.permissions[deny] = Permission{deny, {}, {word}};
    }
    std::set<std::string> seen;
    for (const auto& entry : group.default_set)
      if (!seen.insert(entry).second) fail(where, "\"" + entry + "\" appears twice in the default set");
    groups_.push_back(std::move(group));
  }

  std::vector<Group> groups_;
};

bool printable(const std::string& text) {
  for (unsigned char c : text)
    if (c < 0x20 || c == 0x7f) return false;
  return true;
}

std::string literal(const std::string& text) { return orvane::tools::cpp_string_literal(text); }

std::string literal_list(const std::vector<std::string>& items) {
  std::string out = "{";
  for (std::size_t i = 0; i < items.size(); ++i) out += (i ? ", " : "") + literal(items[i]);
  return out + "}";
}

struct Declaration {
  std::vector<DeclaredGrant> grants;
  std::map<std::string, std::vector<std::size_t>> granted;  // command name -> indices into grants
  std::map<std::string, std::vector<std::size_t>> refused;
};

Declaration read_declaration(const fs::path& path, const Catalogue& catalogue) {
  const std::string where = path.string();
  const json data = read_json(path);
  reject_unknown_keys(data, {"about", "grants"}, where);
  if (!data.contains("grants") || !data.at("grants").is_array()) fail(where, "missing the \"grants\" list");

  Declaration out;
  for (const auto& item : data.at("grants")) {
    const std::string item_where = where + " (grant " + std::to_string(out.grants.size() + 1) + ")";
    reject_unknown_keys(item, {"windows", "webviews", "origin", "permissions"}, item_where);
    DeclaredGrant grant;
    grant.windows = text_list(item, "windows", item_where);
    grant.webviews =
        item.contains("webviews") ? text_list(item, "webviews", item_where) : std::vector<std::string>{};
    if (grant.windows.empty() && grant.webviews.empty())
      fail(item_where, "names no window or web view, so it could never match");
    for (const auto& pattern : grant.windows)
      if (!printable(pattern)) fail(item_where, "window patterns must be printable text");
    for (const auto& pattern : grant.webviews)
      if (!printable(pattern)) fail(item_where, "web view patterns must be printable text");

    const json origin = item.value("origin", json());
    if (origin == "local") {
      // nothing more to record
    } else if (origin.is_object() && origin.size() == 1 && origin.contains("remote") &&
               origin.at("remote").is_string() && printable(origin.at("remote").get<std::string>())) {
      grant.remote_url_pattern = origin.at("remote").get<std::string>();
    } else {
      fail(item_where, "\"origin\" must be \"local\" or {\"remote\": \"<URL pattern>\"}");
    }

    Resolution resolution;
    for (const auto& entry : text_list(item, "permissions", item_where)) {
      std::vector<std::string> open_sets;
      catalogue.resolve("", entry, item_where, resolution, open_sets);
    }
    const std::size_t index = out.grants.size();
    out.grants.push_back(std::move(grant));
    for (const auto& name : resolution.allowed) out.granted[name].push_back(index);
    for (const auto& name : resolution.refused) out.refused[name].push_back(index);
  }
  return out;
}

std::string grant_map(const char* member, const std::map<std::string, std::vector<std::size_t>>& entries) {
  std::ostringstream out;
  out << "  table." << member << " = {\n";
  for (const auto& [name, indices] : entries) {
    out << "      {" << literal(name) << ", {";
    for (std::size_t i = 0; i < indices.size(); ++i) out << (i ? ", " : "") << "grant_" << indices[i];
    out << "}},\n";
  }
  out << "  };\n";
  return out.str();
}

std::string generate(const Catalogue& catalogue, const Declaration& declaration) {
  std::ostringstream out;
  out << "// Generated by gen_permissions from app/permissions/. Do not edit; change the data files.\n"
         "#include \"app/permissions/permission_table.hpp\"\n\n"
         "namespace orvane::permissions {\n\n"
         "CommandPermissionTable build_command_permission_table() {\n";
  for (std::size_t i = 0; i < declaration.grants.size(); ++i) {
    const DeclaredGrant& grant = declaration.grants[i];
    out << "  const Grant grant_" << i << "{.window_patterns = " << literal_list(grant.windows)
        << ", .webview_patterns = " << literal_list(grant.webviews)
        << ", .origin_kind = OriginKind::" << (grant.remote_url_pattern ? "remote" : "local")
        << ", .remote_url_pattern = " << literal(grant.remote_url_pattern.value_or(""))
        << ", .scope = std::nullopt};\n";
  }
  out << "\n  CommandPermissionTable table;\n";
  out << grant_map("grants", declaration.granted);
  if (!declaration.refused.empty()) out << grant_map("refusals", declaration.refused);
  out << "\n  table.catalogue.reserve(" << catalogue.groups().size() << ");\n";
  for (const auto& group : catalogue.groups()) {
    out << "  table.catalogue.emplace_back(" << literal(group.key) << ", GroupCatalogue{\n"
        << "      .default_set = PermissionSet{.identifier = \"default\", .description = \"\", .permissions "
           "= "
        << literal_list(group.default_set) << "},\n"
        << "      .permissions = {\n";
    for (const auto& [id, permission] : group.permissions) {
      out << "          {" << literal(id) << ", Permission{" << literal(id) << ", "
          << literal_list(permission.allowed) << ", " << literal_list(permission.refused) << "}},\n";
    }
    out << "      }});\n";
  }
  out << "  return table;\n}\n\n}  // namespace orvane::permissions\n";
  return out.str();
}

void write_file(const fs::path& path, const std::string& text) {
  // Written beside the target and renamed, so a failed run never leaves half a table behind.
  const fs::path temporary = path.string() + ".tmp";
  {
    std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
    if (!file || !(file << text) || !file.flush()) fail(temporary.string(), "cannot write");
  }
  fs::rename(temporary, path);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: gen_permissions <catalogue.json> <grants.json> <output.cpp>\n";
    return 2;
  }
  try {
    const Catalogue catalogue{fs::path(argv[1])};
    const Declaration declaration = read_declaration(fs::path(argv[2]), catalogue);
    write_file(fs::path(argv[3]), generate(catalogue, declaration));
  } catch (const std::exception& error) {
    std::cerr << "gen_permissions: error: " << error.what() << '\n';
    return 1;
  }
  return 0;
}
