// Web views made from window definitions, on the shell's one web context.
#pragma once

#include <webkit2/webkit2.h>

#include "app/definition.hpp"

namespace orvane::shell {

// The context every web view of the shell shares: the default persistent website-data store
// (local storage survives restarts) under the XDG data directory of the program name.
WebKitWebContext* create_web_context();

// A web view for `definition`, with its own user content manager, not yet loading anything.
WebKitWebView* create_web_view(WebKitWebContext* context, const WindowDefinition& definition);

}  // namespace orvane::shell
