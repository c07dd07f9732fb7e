/*
 * Runs the application on GTK. ShellBuilder collects the per-run invoke key, the rendered
 * transport script and the registered command groups. Shell::build consumes the builder: it
 * creates the GtkApplication, connects its activate, startup and shutdown signals, prepares the
 * default menu, and gives the groups to the page bridge. run then enters the GApplication loop,
 * and the first activate creates the startup windows through create_window. All web views share
 * one web context that is created on first use, and each window is kept in window_store_ under its
 * GtkWindow pointer. Destroying the last window quits, and shutdown notifies the bridge once.
 */
#include "shell/shell.hpp"

#include <cstdio>

#include "app/invoke_key.hpp"
#include "app/tasks.hpp"
#include "assets/app_origin.hpp"
#include "assets/wkg.app_scheme.hpp"
#include "bridge/page_bridge.hpp"
#include "app/default_menu.hpp"
#include "shell/builtin_groups.hpp"
#include "shell/gtk.menu.hpp"
#include "shell/gtk.window.hpp"
#include "shell/wkg.policies.hpp"
#include "shell/wkg.webview.hpp"

namespace orvane::shell {

// The key comes first because the script is rendered from it. A failure at either step returns
// that error, and no builder is produced.
Result<ShellBuilder> ShellBuilder::create() {
  ShellBuilder builder;
  auto key = make_invoke_key();
  if (!key) return key.error();
  builder.invoke_key_ = std::move(key).value();
  auto script = bridge::render_transport_script(builder.invoke_key_);
  if (!script) return make_error("rendering the bridge transport script failed: " + script.error().message);
  builder.transport_script_ = std::move(script).value();
  return builder;
}

// Groups stay here in registration order until build moves them into the bridge.
void ShellBuilder::register_group(std::unique_ptr<bridge::CommandGroup> group) {
  groups_.push_back(std::move(group));
}

Shell::Shell(AppDefinition definition, ShellOptions options)
    : definition_(std::move(definition)), options_(options) {}

Shell::~Shell() = default;

// Call on the main thread before run. The returned Shell must outlive the event loop, because
// every signal closure here captures its raw pointer.
Result<std::unique_ptr<Shell>> Shell::build(ShellBuilder builder, AppDefinition definition, ShellOptions options) {
  if (!on_main_thread()) return make_error("the event loop must be created on the main thread");

  // Without a display GTK would end the process on its own terms; fail start-up cleanly instead.
  if (!gtk_init_check(nullptr, nullptr))
    return make_error("cannot open a display (is DISPLAY or WAYLAND_DISPLAY set?)");

  // Plain new is needed because the constructor is private, so std::make_unique cannot reach it.
  std::unique_ptr<Shell> shell(new Shell(std::move(definition), options));
  const auto& identity = shell->definition_.config.identity;
  g_set_application_name(identity.product_name.c_str());
  // The window's class names the application id, so the desktop matches the running window to
  // the installed desktop entry and its icon. The program name (and so the data folder) stays.
  gdk_set_program_class(identity.identifier.c_str());
  // With single_instance, a second launch with the same identifier hands its activation to the
  // running process over the session bus, where on_activate handles it. NON_UNIQUE lets every
  // process run on its own.
  const auto flags = options.single_instance ? G_APPLICATION_DEFAULT_FLAGS : G_APPLICATION_NON_UNIQUE;
  shell->application_ = GObjectPtr<GtkApplication>::adopt(gtk_application_new(identity.identifier.c_str(), flags));

  auto* self = shell.get();
  connect_signal<void()>(shell->application_.get(), "activate", [self] { self->on_activate(); });
  connect_signal<void()>(shell->application_.get(), "shutdown", [self] { self->on_shutdown(); });

  // The menu model and its actions are made now; GTK accepts a menu bar only once the
  // application is registered, which its startup signal reports, before any window exists.
  auto logo = GObjectPtr<GdkPixbuf>::adopt(icon_pixbuf(shell->definition_.default_icon));
  // The logo can be null when the default icon's pixels are invalid; install_default_menu then
  // receives nullptr.
  shell->menu_ = build_default_menu(shell->definition_, g_get_application_name());
  shell->menu_logo_ = std::move(logo);
  // A signal handler cannot return a Result, so a menu that fails to install ends the process with
  // status 101 during startup.
  connect_signal<void()>(shell->application_.get(), "startup", [self] {
    if (auto installed = install_default_menu(self->application_.get(), self->menu_, self->menu_logo_.get());
        !installed) {
      std::fprintf(stderr, "orvane: %s\n", installed.error().message.c_str());
      std::exit(101);
    }
  });

  // The built-in groups join the builder's groups before all of them move into the bridge. A setup
  // failure in any group ends build with that group's error.
  append_builtin_groups(builder.groups_, *self);
  shell->bridge_ = std::make_unique<bridge::PageBridge>(std::move(builder.invoke_key_),
                                                        std::move(builder.transport_script_),
                                                        std::move(builder.groups_), shell->definition_);
  // The setup context gives groups a way to bring the main window forward.
  const bridge::SetupContext setup_context{shell->definition_, [self] { self->present_main_window(); }};
  if (auto setup = shell->bridge_->setup_groups(setup_context); !setup) return setup.error();
  shell->scheme_handler_ = std::make_unique<assets::AppSchemeHandler>(*shell->definition_.assets);
  return shell;
}

int Shell::run() {
  // The process takes no arguments of its own; GApplication gets none either.
  return g_application_run(G_APPLICATION(application_.get()), 0, nullptr);
}

WebKitWebContext* Shell::web_context() {
  // The first call creates the context and applies the download policy, the app scheme and the
  // bridge schemes before any view exists. Later calls return the same context.
  if (!web_context_) {
    web_context_ = GObjectPtr<WebKitWebContext>::adopt(create_web_context());
    apply_context_policies(web_context_.get());
    scheme_handler_->register_on(web_context_.get());
    bridge_->register_schemes(web_context_.get());
  }
  return web_context_.get();
}

void Shell::on_activate() {
  if (launched_) {
    // A second launch while running (the "reopen" of other desktops): never a new window;
    // bring the visible ones forward.
    for (auto& [window, entry] : window_store_)
      if (gtk_widget_get_visible(GTK_WIDGET(window))) gtk_window_present(window);
    return;
  }
  // launched_ tells the first activation apart from later ones and also gates quitting in
  // on_window_destroyed.
  launched_ = true;
  if (auto created = create_startup_windows(); !created) {
    std::fprintf(stderr, "Failed to setup app: %s\n", created.error().message.c_str());
    // Windows created before the failure stay open until the loop ends.
    g_application_quit(G_APPLICATION(application_.get()));
  }
}

Result<void> Shell::create_startup_windows() {
  // Definitions with create false are skipped. The first failure stops the loop, so later windows
  // are not created and assets setup does not run.
  for (const auto& window_definition : definition_.config.app.windows) {
    if (!window_definition.create) continue;
    if (auto window = create_window(window_definition); !window) return window.error();
  }
  definition_.assets->setup();
  return {};
}

Result<ShellWindow*> Shell::create_window(const WindowDefinition& window_definition) {
  // The context is fetched first so its schemes and policies are registered before the view is
  // created on it.
  WebKitWebContext* context = web_context();
  GtkWindow* window = create_gtk_window(application_.get(), window_definition, definition_.default_icon);
  WebKitWebView* view = create_web_view(context, window_definition);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  route_editing_keys_to_page(window);
  // The closure keeps its own copy of the label, so it does not depend on window_definition
  // staying alive.
  const std::string label = window_definition.label;
  apply_web_view_policies(view, window_definition,
                          [self = this, label](DropPhase phase, const std::vector<std::string>& paths, double x,
                                               double y) { self->emit_file_drop(label, phase, paths, x, y); });

  // std::map nodes do not move when other entries are inserted or erased. The returned &entry
  // therefore stays valid until this window is destroyed.
  auto& entry = window_store_[window];
  entry = ShellWindow{window_definition.label, window, view};
  Shell* self = this;
  connect_signal<void()>(window, "destroy", [self, window] { self->on_window_destroyed(window); });

  const std::string first_url = assets::first_url(window_definition.url);
  // The scheme handler learns the view's origin from the first URL before that URL is loaded.
  scheme_handler_->add_view(view, assets::web_view_origin(first_url));
  bridge_->attach(view, window_definition.label, window_definition.label);

  // Hidden windows still load their page. Focus is presented only for visible windows.
  if (window_definition.visible) {
    gtk_widget_show_all(GTK_WIDGET(window));
    if (window_definition.focus) gtk_window_present(window);
  }
  gtk_widget_grab_focus(GTK_WIDGET(view));
  webkit_web_view_load_uri(view, first_url.c_str());
  return &entry;
}

// This is a linear scan. If labels repeat, the entry whose GtkWindow pointer sorts first is
// returned.
ShellWindow* Shell::find_window(const std::string& label) {
  for (auto& [window, entry] : window_store_)
    if (entry.label == label) return &entry;
  return nullptr;
}

void Shell::present_main_window() {
  // Does nothing when no window is labelled "main".
  if (auto* main = find_window("main")) gtk_window_present(main->window);
}

void Shell::on_window_destroyed(GtkWindow* window) {
  window_store_.erase(window);
  // The last window gone is the end of the application.
  if (window_store_.empty() && launched_) g_application_quit(G_APPLICATION(application_.get()));
}

void Shell::emit_file_drop(const std::string& window_label, DropPhase phase, const std::vector<std::string>& paths,
                           double x, double y) {
  // Each phase has its own event name. A drop at (10, 20) gives
  // {"position":{"x":10,"y":20},"paths":[…]}, and only enter and drop carry paths. The event goes
  // only to pages of the window with this label.
  std::string_view name;
  switch (phase) {
    case DropPhase::enter: name = bridge::shell_events::drag_enter; break;
    case DropPhase::over: name = bridge::shell_events::drag_over; break;
    case DropPhase::drop: name = bridge::shell_events::drag_drop; break;
    case DropPhase::leave: name = bridge::shell_events::drag_leave; break;
  }
  bridge::Json payload{{"position", {{"x", x}, {"y", y}}}};
  if (phase == DropPhase::enter || phase == DropPhase::drop) payload["paths"] = paths;
  bridge_->emit_event(name, payload, bridge::EventTarget::window(window_label));
}

void Shell::on_shutdown() {
  // The flag makes notify_exit run at most once, even if shutdown arrives again.
  if (exit_handled_) return;
  exit_handled_ = true;
  bridge_->notify_exit();
}

}  // namespace orvane::shell
