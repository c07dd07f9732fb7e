// Frees a web view's page resources when its document goes away.
#pragma once

#include <memory>
#include <string>

#include "shell/groups/resource_table.hpp"

namespace orvane::shell {
class Shell;
}

namespace orvane::shell::groups {

// From any thread: makes sure the web view `webview_label` drops its resources from `table`
// when it commits a new document or is destroyed. Watching a web view twice does nothing more.
void watch_document_changes(Shell& shell, std::string webview_label, std::shared_ptr<ResourceTable> table);

}  // namespace orvane::shell::groups
