/*
 * Fills the notification shim's platform placeholder with a JavaScript boolean literal.
 */
#include "notifications/page_scripts.hpp"

namespace orvane::notifications {

std::string render_shim_script(bool always_denied) {
  std::string script(shim_script);
  const std::string value = always_denied ? "true" : "false";
  // Resuming after the inserted literal replaces every occurrence once without rescanning it.
  for (auto at = script.find(shim_platform_placeholder); at != std::string::npos;
       at = script.find(shim_platform_placeholder, at + value.size()))
    script.replace(at, shim_platform_placeholder.size(), value);
  return script;
}

}  // namespace orvane::notifications
