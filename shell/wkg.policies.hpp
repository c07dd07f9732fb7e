// What the web view may and may not do: navigation, new windows, downloads, dialogs, media
// capture and file drops.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <webkit2/webkit2.h>

#include "app/definition.hpp"

namespace orvane::shell {

enum class DropPhase { enter, over, drop, leave };

// Receives the file drags the shell takes from the page: paths (for drop, and for enter/over
// when the desktop already offers them) and the pointer position in view coordinates.
using FileDropSink =
    std::function<void(DropPhase phase, const std::vector<std::string>& paths, double x, double y)>;

// Context-wide rules: no download is ever performed.
void apply_context_policies(WebKitWebContext* context);

// Per-view rules. `drops` receives file drags when the definition enables drag-and-drop.
void apply_web_view_policies(WebKitWebView* view, const WindowDefinition& definition, FileDropSink drops);

// Turns a text/uri-list payload into local paths; non-file URIs are skipped.
std::vector<std::string> paths_from_uri_list(std::string_view uri_list);

}  // namespace orvane::shell
