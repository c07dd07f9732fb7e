// The page scripts, filled in from the embedded files in scripts/, and the small scripts the
// shell runs in pages to hand them events and channel messages.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/result.hpp"

namespace orvane::bridge {

// The transport with its four placeholders filled, in this order: the encoding function's
// source, the operating-system name, the channel-fetch command and the invoke key (each but the
// first as a JSON string). Made once per run.
Result<std::string> render_transport_script(std::string_view invoke_key);

// Step 1: the host flag and the internals object.
std::string_view host_script();
// Step 3: the labels of the page's window and web view.
std::string metadata_script(std::string_view window_label, std::string_view webview_label);
// Step 4, one block: the prototype freeze when asked for, the routing function (left out only by
// tests of the call queue), then the callbacks, invoke, convertFileSrc and event delivery.
std::string core_script(bool freeze_prototype, std::string_view pattern, bool with_routing = true);
std::string_view routing_script();
// Step 5: a group's script, wrapped in a function that runs at once.
std::string group_script(std::string_view body);
// Step 6: the global page API object (the first of the definition's global page-API scripts).
extern const std::string_view page_api_script;

// The relay the bridge's own script world runs in every frame.
std::string_view relay_script();

// Step 5 scripts: the event group's event internals, and the path separator and delimiter
// under "plugins" (the path group's page script).
std::string_view event_internals_script();
std::string_view path_page_script();

// Scripts the shell runs in a page.
std::string event_delivery_script(const nlohmann::json& event, const std::vector<std::uint32_t>& ids);
std::string channel_item_script(std::uint32_t channel_id, const nlohmann::json& item);
std::string channel_fetch_script(std::uint32_t channel_id, std::uint64_t index, std::uint64_t fetch_id);

}  // namespace orvane::bridge
