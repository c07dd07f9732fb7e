#include "bridge/dispatch.hpp"

#include <cstdio>

#include "bridge/command_name.hpp"
#include "bridge/protocol.hpp"

namespace orvane::bridge {

namespace {

// Compares in time that depends only on the lengths, so a page cannot find the key by timing.
bool same_key(std::string_view given, std::string_view expected) {
  if (given.size() != expected.size() || expected.empty()) return false;
  unsigned char difference = 0;
  for (std::size_t i = 0; i < expected.size(); ++i)
    difference |= static_cast<unsigned char>(given[i] ^ expected[i]);
  return difference == 0;
}

// What an "Origin" header field must look like to be read as a URL: a scheme (a letter, then
// letters, digits, "+", "-" or "."), ":", and something after it, all printable ASCII. Opaque
// origins arrive as "null", which is not.
bool is_url(std::string_view text) {
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos || colon == 0 || colon + 1 >= text.size()) return false;
  const auto is_alpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  if (!is_alpha(text.front())) return false;
  for (char c : text.substr(0, colon))
    if (!(is_alpha(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.')) return false;
  for (char c : text)
    if (static_cast<unsigned char>(c) <= 0x20 || static_cast<unsigned char>(c) >= 0x7F) return false;
  return true;
}

}  // namespace

std::string plugin_not_found_text(std::string_view group) {
  return "plugin " + std::string(group) + " not found";
}

std::string command_not_found_text(std::string_view name) {
  return "Command " + std::string(name) + " not found";
}

Dispatcher::Dispatcher(std::string invoke_key, const permissions::PermissionJudge* judge,
                       std::string app_base_url,
                       std::map<std::string, std::shared_ptr<CommandGroup>, std::less<>> groups)
    : key_(std::move(invoke_key)),
      judge_(judge),
      app_base_url_(std::move(app_base_url)),
      groups_(std::move(groups)) {}

Decision Dispatcher::decide(const BridgeRequest& request, const CallerPlace& place,
                            const OriginEvidence& origin) const {
  if (!same_key(request.key, key_)) {
    std::fputs("orvane: dropped a bridge call that did not carry this run's invoke key\n", stderr);
    return Dropped{};
  }

  permissions::PageOrigin page_origin;
  if (const auto* header = std::get_if<HeaderOrigin>(&origin)) {
    if (!is_url(header->value)) return Refused{"Origin header is not a valid URL"};
    page_origin = permissions::classify_origin(header->value, app_base_url_);
  } else {
    // A message from a frame cannot be tied to the window's own page; only the top frame's
    // location decides, and everything else counts as remote.
    const auto& reported = std::get<ReportedOrigin>(origin);
    page_origin = reported.top_frame ? permissions::classify_origin(reported.url, app_base_url_)
                                     : permissions::PageOrigin{permissions::OriginKind::remote, reported.url};
  }

  if (request.fault) return Refused{*request.fault};

  const auto plugin = split_plugin_command(request.command);
  if (!plugin) return Refused{command_not_found_text(request.command)};

  std::vector<permissions::Grant> grants;
  if (request.command != protocol::channel_fetch_command) {
    auto judged = judge_
                      ? judge_->judge(request.command, place.window_label, place.webview_label, page_origin)
                      : std::nullopt;
    if (!judged) return Refused{permissions::refusal_text(request.command)};
    grants = std::move(*judged);
  }

  const auto group = groups_.find(plugin->group);
  if (group == groups_.end()) return Refused{plugin_not_found_text(plugin->group)};

  Command command;
  command.word = std::string(plugin->word);
  command.arguments = request.payload;
  command.grants = std::move(grants);
  command.caller =
      CallContext{place.window_label, place.webview_label, std::move(page_origin), place.page_id};
  command.headers = request.headers;
  return Routed{group->second, std::move(command)};
}

}  // namespace orvane::bridge
