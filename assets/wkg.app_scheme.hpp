// Serves the application's own custom scheme ("orvane") to WebKitGTK web views from an asset
// source: resolution and decompression on the background pool, delivery on the main thread.
#pragma once

#include <string>

#include <webkit2/webkit2.h>

#include "assets/app_origin.hpp"
#include "assets/asset_source.hpp"

namespace orvane::assets {

class AppSchemeHandler {
 public:
  // `source` must outlive every web context this handler is registered on (the application
  // definition that owns it lives for the whole process). The handler object itself may go
  // earlier: nothing registered with WebKit points into it.
  explicit AppSchemeHandler(const AssetSource& source);

  AppSchemeHandler(const AppSchemeHandler&) = delete;
  AppSchemeHandler& operator=(const AppSchemeHandler&) = delete;

  // Registers the scheme on `context`; a second call for the same context does nothing.
  void register_on(WebKitWebContext* context);

  // Records the origin text that answers to `view`'s requests carry; kept on the view itself,
  // so it goes away with the view. Call before the view's first load. A view never added gets
  // the application's own origin.
  void add_view(WebKitWebView* view, std::string origin_text);

 private:
  const AssetSource& source_;
};

}  // namespace orvane::assets
