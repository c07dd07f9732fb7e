// Build-time generator: turns app/definition.json into the C++ that fills AppConfig.
// Usage: gen_definition <definition.json> <output.cpp> [NAME=value ...]
// "${NAME}" in any string of the data file is replaced by the value given on the command line.
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "cpp_literal.hpp"

using nlohmann::json;

namespace {

// Filled by main from the NAME=value arguments before generate runs; substitute reads it, so every
// setting must be parsed first.
std::map<std::string, std::string> settings;

// Replaces the first "${" up to the next '}' and then searches again from the start until none
// remain. For example, with VERSION=0.1.0, "${VERSION}" finds start 0 and end 9, takes the name
// substr(2, 7) = "VERSION", and replaces all 10 characters with "0.1.0".
std::string substitute(std::string text) {
  for (std::size_t start; (start = text.find("${")) != std::string::npos;) {
    const std::size_t end = text.find('}', start);
    if (end == std::string::npos) throw std::runtime_error("unterminated ${ in \"" + text + "\"");
    const std::string name = text.substr(start + 2, end - start - 2);
    const auto found = settings.find(name);
    if (found == settings.end()) throw std::runtime_error("no value given for build setting " + name);
    text.replace(start, end - start + 1, found->second);
  }
  return text;
}

// A std::string expression of the text with the build settings substituted in.
std::string literal(const std::string& raw) {
  // Wrapping the literal in std::string(...) keeps embedded octal escapes, including any NUL byte,
  // inside a string of the full length.
  return "std::string(" + orvane::tools::cpp_string_literal(substitute(raw)) + ")";
}

// Returns the C++ spelling of the flag, ready to paste into the generated assignment.
std::string boolean(bool value) { return value ? "true" : "false"; }

// Every JSON number is read as a double and printed with the stream's default format, so 900
// becomes "900".
std::string number(const json& value) {
  std::ostringstream out;
  out << value.get<double>();
  return out.str();
}

// Throws a message naming the missing key; main adds the file name when it reports the failure.
const json& required(const json& object, const char* key) {
  if (!object.contains(key)) throw std::runtime_error(std::string("missing key \"") + key + "\"");
  return object.at(key);
}

// Every key of the object must appear in known; the first one that does not stops generation with
// its name and the place it was found in.
void reject_unknown_keys(const json& object, const std::set<std::string>& known, const std::string& where) {
  for (const auto& item : object.items())
    if (!known.contains(item.key())) throw std::runtime_error("unknown key \"" + item.key() + "\" in " + where);
}

// An absent key and an explicit null both become std::nullopt in the generated code. Any other
// value must be a string, or get throws and main reports it.
std::string optional_text(const json& object, const char* key) {
  if (!object.contains(key) || object.at(key).is_null()) return "std::nullopt";
  return literal(object.at(key).get<std::string>());
}

// Builds a braced list with a trailing comma, which C++ accepts, so ["a"] gives {std::string("a"),
// } and an empty list gives {}.
std::string text_list(const json& list) {
  std::string out = "{";
  for (const auto& item : list) out += literal(item.get<std::string>()) + ", ";
  return out + "}";
}

// Each table maps a JSON key to the WindowDefinition member it sets. The same tables supply both
// the list of allowed keys and the generated assignments, so a key can only be accepted if it is
// also written out.
std::string window_definition(const json& window) {
  static const std::map<std::string, std::string> bool_fields = {
      {"center", "center"}, {"create", "create"}, {"resizable", "resizable"},
      {"maximizable", "maximizable"}, {"minimizable", "minimizable"}, {"closable", "closable"},
      {"visible", "visible"}, {"focus", "focus"}, {"focusable", "focusable"},
      {"decorations", "decorations"}, {"shadow", "shadow"}, {"fullscreen", "fullscreen"},
      {"maximized", "maximized"}, {"transparent", "transparent"}, {"alwaysOnTop", "always_on_top"},
      {"alwaysOnBottom", "always_on_bottom"}, {"visibleOnAllWorkspaces", "visible_on_all_workspaces"},
      {"contentProtected", "content_protected"}, {"skipTaskbar", "skip_taskbar"},
      {"hiddenTitle", "hidden_title"}, {"acceptFirstMouse", "accept_first_mouse"},
      {"dragDropEnabled", "drag_drop_enabled"}, {"incognito", "incognito"},
      {"zoomHotkeysEnabled", "zoom_hotkeys_enabled"}, {"javascriptDisabled", "javascript_disabled"},
      {"allowLinkPreview", "allow_link_preview"}, {"useHttpsScheme", "use_https_scheme"},
      {"browserExtensionsEnabled", "browser_extensions_enabled"},
      {"generalAutofillEnabled", "general_autofill_enabled"}};
  static const std::map<std::string, std::string> number_fields = {
      {"width", "width"}, {"height", "height"}};
  static const std::map<std::string, std::string> optional_number_fields = {
      {"minWidth", "min_width"}, {"minHeight", "min_height"}, {"maxWidth", "max_width"},
      {"maxHeight", "max_height"}, {"x", "x"}, {"y", "y"}};
  static const std::map<std::string, std::string> text_fields = {
      {"label", "label"}, {"url", "url"}, {"title", "title"}, {"titleBarStyle", "title_bar_style"}};
  static const std::map<std::string, std::string> optional_text_fields = {
      {"theme", "theme"}, {"userAgent", "user_agent"}, {"proxyUrl", "proxy_url"},
      {"dataDirectory", "data_directory"}};

  // devtools is handled by hand below, so it is added to the allowed keys separately.
  std::set<std::string> known = {"devtools"};
  for (const auto* table : {&bool_fields, &number_fields, &optional_number_fields, &text_fields,
                            &optional_text_fields})
    for (const auto& [key, field] : *table) known.insert(key);
  reject_unknown_keys(window, known, "a window definition");

  // Every window gets its own braced block, so the local name window can be declared again for the
  // next window.
  std::string out = "  {\n    WindowDefinition window;\n";
  // Only keys present in the data are assigned; any other member keeps its WindowDefinition
  // default. Within each table, assignments come out in std::map key order.
  for (const auto& [key, field] : text_fields)
    if (window.contains(key)) out += "    window." + field + " = " + literal(window.at(key)) + ";\n";
  for (const auto& [key, field] : optional_text_fields)
    if (window.contains(key)) out += "    window." + field + " = " + optional_text(window, key.c_str()) + ";\n";
  for (const auto& [key, field] : bool_fields)
    if (window.contains(key)) out += "    window." + field + " = " + boolean(window.at(key)) + ";\n";
  for (const auto& [key, field] : number_fields)
    if (window.contains(key)) out += "    window." + field + " = " + number(window.at(key)) + ";\n";
  // A null value here means the same as an absent one, so min/max sizes and position stay unset.
  for (const auto& [key, field] : optional_number_fields)
    if (window.contains(key) && !window.at(key).is_null())
      out += "    window." + field + " = " + number(window.at(key)) + ";\n";
  if (window.contains("devtools") && !window.at("devtools").is_null())
    out += "    window.devtools = " + boolean(window.at("devtools")) + ";\n";
  // Windows are appended in the order they appear in the data.
  out += "    config.app.windows.push_back(std::move(window));\n  }\n";
  return out;
}

// Rejects unknown top-level keys first, then requires all six sections before writing anything.
// The output is a single function that fills an AppConfig field by field.
std::string generate(const json& data) {
  reject_unknown_keys(data, {"identity", "package", "app", "security", "build", "packaging"}, "the definition");
  const json& identity = required(data, "identity");
  const json& package = required(data, "package");
  const json& app = required(data, "app");
  const json& security = required(data, "security");
  const json& build = required(data, "build");
  const json& packaging = required(data, "packaging");

  std::string out =
      "// Generated from app/definition.json by tools/gen_definition; edit the data file instead.\n"
      "#include \"app/definition.hpp\"\n\nnamespace orvane {\n\nAppConfig generated_app_config() {\n"
      "  AppConfig config;\n";
  out += "  config.identity.product_name = " + literal(required(identity, "productName")) + ";\n";
  out += "  config.identity.version = " + literal(required(identity, "version")) + ";\n";
  out += "  config.identity.identifier = " + literal(required(identity, "identifier")) + ";\n";
  // The package version text is taken from the same identity version, so the two can never differ.
  out += "  config.package_version_text = " + literal(required(identity, "version")) + ";\n";
  out += "  config.package_description = " + literal(required(package, "description")) + ";\n";
  out += "  config.package_authors = " + literal(required(package, "authors")) + ";\n";

  out += "  config.app.global_page_api = " + boolean(required(app, "globalPageApi")) + ";\n";
  out += "  config.app.private_window_server_features = " + boolean(required(app, "privateWindowServerFeatures")) + ";\n";
  out += "  config.app.tray_icon = " + boolean(required(app, "trayIcon")) + ";\n";
  out += "  config.app.linux_application_id_switch = " + boolean(required(app, "linuxApplicationIdSwitch")) + ";\n";
  // Iterating a non-array or a missing list is not allowed: required throws if "windows" is
  // absent.
  for (const auto& window : required(app, "windows")) out += window_definition(window);

  out += "  config.security.content_security_policy = " + optional_text(security, "contentSecurityPolicy") + ";\n";
  out += "  config.security.dev_content_security_policy = " + optional_text(security, "devContentSecurityPolicy") + ";\n";
  out += "  config.security.freeze_prototype = " + boolean(required(security, "freezePrototype")) + ";\n";
  out += "  config.security.dangerous_disable_policy_rewriting = " +
         boolean(required(security, "dangerousDisablePolicyRewriting")) + ";\n";
  out += "  config.security.local_file_protocol = " + boolean(required(security, "localFileProtocol")) + ";\n";
  out += "  config.security.local_file_allowed_paths = " + text_list(required(security, "localFileAllowedPaths")) + ";\n";
  out += "  config.security.page_message_pattern = " + literal(required(security, "pageMessagePattern")) + ";\n";

  out += "  config.build.frontend_folder = " + literal(required(build, "frontendFolder")) + ";\n";
  out += "  config.build.dev_server_url = " + optional_text(build, "devServerUrl") + ";\n";
  out += "  config.build.remove_unused_commands = " + boolean(required(build, "removeUnusedCommands")) + ";\n";

  out += "  config.packaging.active = " + boolean(required(packaging, "active")) + ";\n";
  out += "  config.packaging.icons = " + text_list(required(packaging, "icons")) + ";\n";
  out += "  config.packaging.macos_minimum_system_version = " + literal(required(packaging, "macosMinimumSystemVersion")) + ";\n";
  out += "  config.packaging.ios_minimum_system_version = " + literal(required(packaging, "iosMinimumSystemVersion")) + ";\n";
  // Read as an int and printed with to_string, so it is never written in the double formatting
  // that number uses.
  out += "  config.packaging.android_min_sdk = " + std::to_string(required(packaging, "androidMinSdk").get<int>()) + ";\n";
  out += "  config.packaging.rpm_release = " + literal(required(packaging, "rpmRelease")) + ";\n";
  out += "  return config;\n}\n\n}  // namespace orvane\n";
  return out;
}

}  // namespace

// Exit code 2 marks bad usage; 1 marks a failure while reading, generating or writing.
int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: gen_definition <definition.json> <output.cpp> [NAME=value ...]\n";
    return 2;
  }
  // Splits each argument at its first '='. "A=b=c" sets A to "b=c", and a repeated name keeps its
  // last value.
  for (int i = 3; i < argc; ++i) {
    const std::string argument = argv[i];
    const auto equals = argument.find('=');
    if (equals == std::string::npos) {
      std::cerr << "gen_definition: expected NAME=value, got " << argument << "\n";
      return 2;
    }
    settings[argument.substr(0, equals)] = argument.substr(equals + 1);
  }
  // JSON parse errors, missing keys and unset settings all throw, and they all end in the single
  // report below.
  try {
    std::ifstream input(argv[1]);
    if (!input) throw std::runtime_error(std::string("cannot read ") + argv[1]);
    const std::string code = generate(json::parse(input));
    // Binary mode writes the generated newlines unchanged on every platform.
    std::ofstream output(argv[2], std::ios::binary);
    output << code;
    // The stream state is checked after writing, so an error from the write itself is caught as
    // well as a failure to open.
    if (!output) throw std::runtime_error(std::string("cannot write ") + argv[2]);
  } catch (const std::exception& failure) {
    std::cerr << "gen_definition: " << argv[1] << ": " << failure.what() << "\n";
    return 1;
  }
  return 0;
}
