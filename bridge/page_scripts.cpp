/*
 * Builds each page script's text by filling named placeholders in embedded script templates.
 * `fill` finds each placeholder exactly once in the template, sorts the positions and splices in
 * the values in a single forward pass; `filled` does the same for templates fixed in the program
 * and turns a broken one into a logic_error. Text values such as labels, the operating-system name
 * and the fetch command go in as JSON string literals; events, id lists and channel items go in as
 * JSON text; channel ids and indexes go in as plain decimal numbers.
 */
#include "bridge/page_scripts.hpp"

#include <algorithm>
#include <initializer_list>
#include <stdexcept>
#include <utility>

#include "bridge/bridge_request.hpp"
#include "bridge/protocol.hpp"

namespace orvane::bridge {

namespace scripts {
extern const std::string_view host_js, encode_js, transport_js, metadata_js, freeze_prototype_js, routing_js,
    core_js, event_internals_js, path_data_js, relay_js, deliver_event_js, channel_item_js, channel_fetch_js;
}  // namespace scripts

namespace {

using Json = nlohmann::json;
using Substitution = std::pair<std::string_view, std::string>;

// Replaces each placeholder at its one place in the template. The places are found in the
// template itself, never in what was inserted, so a value that happens to contain a placeholder's
// name (a page's event payload, say) is left alone. A placeholder that is missing or appears
// twice is a broken template, never filled in half.
Result<std::string> fill(std::string_view template_text, std::initializer_list<Substitution> substitutions) {
  // Each entry pairs a placeholder's position in the template with the substitution that goes
  // there.
  std::vector<std::pair<std::size_t, const Substitution*>> places;
  for (const auto& substitution : substitutions) {
    const std::string_view placeholder = substitution.first;
    // The second search starts one past the first hit, so a placeholder that appears twice is
    // caught as well as one that is absent.
    const std::size_t at = template_text.find(placeholder);
    if (at == std::string_view::npos || template_text.find(placeholder, at + 1) != std::string_view::npos)
      return make_error("the script template must hold " + std::string(placeholder) + " exactly once");
    places.emplace_back(at, &substitution);
  }
  // Sorting by position lets one pass copy the template between placeholders, whatever order the
  // substitutions were listed in.
  std::sort(places.begin(), places.end());
  std::string text;
  std::size_t copied = 0;
  for (const auto& [at, substitution] : places) {
    // Example: template "a X b Y" with X→"1" and Y→"2" copies "a ", "1", " b ", "2", and then the
    // empty tail.
    text.append(template_text.substr(copied, at - copied));
    text.append(substitution->second);
    copied = at + substitution->first.size();
  }
  text.append(template_text.substr(copied));
  return text;
}

std::string filled(std::string_view template_text, std::initializer_list<Substitution> substitutions) {
  auto text = fill(template_text, substitutions);
  // Used only with templates embedded in the program, where a bad placeholder cannot be repaired
  // at run time, so it is thrown as a logic error.
  if (!text) throw std::logic_error(text.error().message);
  return std::move(text).value();
}

// Encodes the text as a JSON string, so it lands in the script as one quoted, escaped literal even
// when it holds quotes or backslashes.
std::string json_string(std::string_view text) { return to_json_text(Json(std::string(text))); }

}  // namespace

Result<std::string> render_transport_script(std::string_view invoke_key) {
  // An empty key is refused before anything is filled.
  if (invoke_key.empty()) return make_error("the invoke key is empty");
  // Inserted as an expression: no statement-ending semicolon.
  std::string encode(scripts::encode_js);
  while (!encode.empty() && (encode.back() == '\n' || encode.back() == ';')) encode.pop_back();
  // Trimming turns an encoder source such as "function f(){};\n" into "function f(){}". The other
  // three values go in as JSON strings.
  return fill(scripts::transport_js,
              {{"__ORVANE_ENCODE_FUNCTION__", encode},
               {"__ORVANE_OS_NAME__", json_string(protocol::os_name)},
               {"__ORVANE_CHANNEL_FETCH_COMMAND__", json_string(protocol::channel_fetch_command)},
               {"__ORVANE_KEY_VALUE__", json_string(invoke_key)}});
}

std::string_view host_script() { return scripts::host_js; }

std::string metadata_script(std::string_view window_label, std::string_view webview_label) {
  return filled(scripts::metadata_js, {{"__ORVANE_WINDOW_LABEL__", json_string(window_label)},
                                       {"__ORVANE_WEBVIEW_LABEL__", json_string(webview_label)}});
}

std::string core_script(bool freeze_prototype, std::string_view pattern, bool with_routing) {
  std::string block;
  // The freeze and routing blocks come before the core text in the same block, so they run ahead
  // of it.
  if (freeze_prototype) block += scripts::freeze_prototype_js;
  if (with_routing) block += scripts::routing_js;
  block += filled(scripts::core_js, {{"__ORVANE_PATTERN_NAME__", json_string(pattern)}});
  return block;
}

std::string_view routing_script() { return scripts::routing_js; }

std::string group_script(std::string_view body) {
  // The leading semicolon keeps the wrapper from being read as a continuation of whatever text
  // precedes it; the function gives the group's code its own scope.
  return ";(function () {\n" + std::string(body) + "\n})();\n";
}

std::string_view relay_script() { return scripts::relay_js; }

std::string_view event_internals_script() { return scripts::event_internals_js; }

std::string_view path_page_script() { return scripts::path_data_js; }

std::string event_delivery_script(const Json& event, const std::vector<std::uint32_t>& ids) {
  // Ids go in as a JSON array, so {3, 7} becomes [3,7].
  return filled(scripts::deliver_event_js, {{"__ORVANE_EVENT__", to_json_text(event)},
                                            {"__ORVANE_EVENT_IDS__", to_json_text(Json(ids))}});
}

std::string channel_item_script(std::uint32_t channel_id, const Json& item) {
  // The channel id goes in as a bare number, the item as JSON text.
  return filled(scripts::channel_item_js, {{"__ORVANE_CHANNEL_ID__", std::to_string(channel_id)},
                                           {"__ORVANE_CHANNEL_ITEM__", to_json_text(item)}});
}

std::string channel_fetch_script(std::uint32_t channel_id, std::uint64_t index, std::uint64_t fetch_id) {
  // The fetch id goes in as a JSON string of its decimal digits (42 becomes "42"), while the
  // channel id and the index are bare numbers.
  return filled(scripts::channel_fetch_js,
                {{"__ORVANE_CHANNEL_FETCH_COMMAND__", json_string(protocol::channel_fetch_command)},
                 {"__ORVANE_FETCH_ID__", json_string(std::to_string(fetch_id))},
                 {"__ORVANE_CHANNEL_ID__", std::to_string(channel_id)},
                 {"__ORVANE_INDEX__", std::to_string(index)}});
}

}  // namespace orvane::bridge
