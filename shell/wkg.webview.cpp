#include "shell/wkg.webview.hpp"

#include "shell/gobject_ptr.hpp"

namespace orvane::shell {

WebKitWebContext* create_web_context() {
  // A normal (not ephemeral) data manager: base directories default to
  // $XDG_DATA_HOME/<prgname> and $XDG_CACHE_HOME/<prgname>.
  auto manager = GObjectPtr<WebKitWebsiteDataManager>::adopt(webkit_website_data_manager_new(nullptr));
  auto* context = webkit_web_context_new_with_website_data_manager(manager.get());
  webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_WEB_BROWSER);
  return context;
}

WebKitWebView* create_web_view(WebKitWebContext* context, const WindowDefinition& definition) {
  auto settings = GObjectPtr<WebKitSettings>::adopt(webkit_settings_new());
  webkit_settings_set_enable_javascript(settings.get(), !definition.javascript_disabled);
  // No web inspector, and no "Inspect Element" in the context menu.
  webkit_settings_set_enable_developer_extras(settings.get(), definition.devtools.value_or(false));
  webkit_settings_set_javascript_can_open_windows_automatically(settings.get(), FALSE);
  // Software rendering: no GPU process memory for a chat client, and it works the same under Xvfb.
  webkit_settings_set_hardware_acceleration_policy(settings.get(), WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  if (definition.user_agent) webkit_settings_set_user_agent(settings.get(), definition.user_agent->c_str());

  auto content_manager = GObjectPtr<WebKitUserContentManager>::adopt(webkit_user_content_manager_new());
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "settings",
                                            settings.get(), "user-content-manager", content_manager.get(),
                                            nullptr));

  // A load that fails before any server answered (no such host, refused, TLS failure) keeps the
  // page that was showing instead of replacing it with an error page.
  connect_signal<gboolean(WebKitLoadEvent, gchar*, GError*)>(
      view, "load-failed", [](WebKitLoadEvent, gchar*, GError*) -> gboolean { return TRUE; });
  return view;
}

}  // namespace orvane::shell
