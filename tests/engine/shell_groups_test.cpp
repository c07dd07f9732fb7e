// The shell's own command groups in the real engine: what a local page reads through the page API
// object against what GTK says, images held by number, the maximise toggle and the drag-region
// double click (real pointer input through XTest with xdotool), and refusals on remote pages.
//
// Bare Xvfb has no window manager, so nothing would ever become maximised there; the tests that
// maximise run tests/fixtures/maximize_wm.py, a minimal EWMH window manager, while they need it.
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/permissions/permission_table.hpp"
#include "assets/app_origin.hpp"
#include "engine/support/engine_support.hpp"
#include "shell/gobject_ptr.hpp"
#include "shell/groups/page_scripts.hpp"
#include "shell/shell.hpp"

namespace orvane::testing {
namespace {

using shell::GObjectPtr;

// The launcher's URL prefix; SetUp waits for it before each test.
const std::string local_prefix{assets::base_url};

// Keeps the web view on the pages a test loads. Left alone, the launcher hands itself to the
// default chat server after 300 ms, which would leave the machine.
class NavigationFence {
 public:
  // The allowed list lives behind a shared pointer so that the signal closure holds its own
  // reference to it.
  NavigationFence(WebKitWebView* view, std::vector<std::string> allowed)
      : view_(view), allowed_(std::make_shared<std::vector<std::string>>(std::move(allowed))) {
    // Decisions that are not navigations return FALSE and get WebKit's default handling. A
    // navigation whose URI starts with an allowed prefix also returns FALSE. Any other navigation
    // is ignored, and TRUE stops further handlers from deciding it.
    handler_ = shell::connect_signal<gboolean(WebKitPolicyDecision*, WebKitPolicyDecisionType)>(
        view, "decide-policy",
        [allowed = allowed_](WebKitPolicyDecision* decision, WebKitPolicyDecisionType type) -> gboolean {
          if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
          auto* action = webkit_navigation_policy_decision_get_navigation_action(
              WEBKIT_NAVIGATION_POLICY_DECISION(decision));
          const std::string uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
          for (const auto& prefix : *allowed)
            if (uri.rfind(prefix, 0) == 0) return FALSE;
          webkit_policy_decision_ignore(decision);
          return TRUE;
        });
  }
  // The view must still exist here; in ShellGroups the fence is declared after the app, so it is
  // destroyed first.
  ~NavigationFence() { g_signal_handler_disconnect(view_, handler_); }
  NavigationFence(const NavigationFence&) = delete;
  NavigationFence& operator=(const NavigationFence&) = delete;

 private:
  WebKitWebView* view_;
  std::shared_ptr<std::vector<std::string>> allowed_;
  gulong handler_ = 0;
};

// tests/fixtures/maximize_wm.py for as long as this object lives.
class TestWindowManager {
 public:
  // Runs the window-manager script with its stdin and stdout piped, then waits for its first line.
  // "ready" means it manages the display; anything else, or the end of output, leaves ready()
  // false.
  TestWindowManager() {
    const std::string script = std::string(ORVANE_SOURCE_DIR) + "/tests/fixtures/maximize_wm.py";
    GError* error = nullptr;
    process_ = GObjectPtr<GSubprocess>::adopt(g_subprocess_new(
        static_cast<GSubprocessFlags>(G_SUBPROCESS_FLAGS_STDIN_PIPE | G_SUBPROCESS_FLAGS_STDOUT_PIPE), &error,
        "/usr/bin/python3", script.c_str(), nullptr));
    // When it cannot start, the failure is recorded and process_ stays empty, so ready() is false
    // and the destructor does nothing.
    if (!process_) {
      ADD_FAILURE() << "cannot start the window manager: " << (error ? error->message : "");
      if (error) g_error_free(error);
      return;
    }
    auto* lines = g_data_input_stream_new(g_subprocess_get_stdout_pipe(process_.get()));
    // The stream is kept alive while the asynchronous read is pending.
    stdout_ = GObjectPtr<GDataInputStream>::adopt(lines);
    // It may wait for another test's window manager to finish first.
    g_data_input_stream_read_line_async(
        lines, G_PRIORITY_DEFAULT, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
          gchar* line =
              g_data_input_stream_read_line_finish(G_DATA_INPUT_STREAM(source), result, nullptr, nullptr);
          *static_cast<std::string*>(data) = line ? line : "(ended)";
          g_free(line);
        },
        &first_line_);
    // Up to 60 s, because the script may first queue behind another test's window manager.
    if (!wait_until([this] { return !first_line_.empty(); }, 60))
      ADD_FAILURE() << "the window manager never started";
  }

  ~TestWindowManager() {
    if (!process_) return;
    // Closing its standard input ends it; one still waiting for the display's lock is killed.
    if (ready()) {
      g_output_stream_close(g_subprocess_get_stdin_pipe(process_.get()), nullptr, nullptr);
    } else {
      g_subprocess_force_exit(process_.get());
    }
    // The callback receives its own heap copy of the shared pointer and deletes it, so the flag
    // stays valid even if the wait completes after this destructor returns.
    auto exited = std::make_shared<bool>(false);
    g_subprocess_wait_async(
        process_.get(), nullptr,
        [](GObject*, GAsyncResult*, gpointer data) {
          auto* flag = static_cast<std::shared_ptr<bool>*>(data);
          **flag = true;
          delete flag;
        },
        new std::shared_ptr<bool>(exited));
    // After 5 s without an exit it is killed, and the destructor waits up to 5 s more.
    if (!wait_until([&] { return *exited; }, 5)) g_subprocess_force_exit(process_.get());
    wait_until([&] { return *exited; }, 5);
    // The first line's callback points at this object: let it finish before the object goes.
    wait_until([this] { return !first_line_.empty(); }, 5);
  }

  // True only when the first line read was exactly "ready".
  bool ready() const { return first_line_ == "ready"; }

 private:
  GObjectPtr<GSubprocess> process_;
  GObjectPtr<GDataInputStream> stdout_;
  std::string first_line_;
};

// Runs a program from PATH and blocks until it ends, optionally capturing its stdout. Returns true
// only when it started and exited with status 0.
bool run_program(const std::vector<std::string>& arguments, std::string* output = nullptr) {
  std::vector<char*> argv;
  // g_spawn_sync takes char**; the pointers stay valid while arguments is alive, which covers the
  // whole call.
  for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  // The argument vector must end with a null pointer.
  argv.push_back(nullptr);
  gchar* out = nullptr;
  gint status = 0;
  const bool ran = g_spawn_sync(nullptr, argv.data(), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, &out,
                                nullptr, &status, nullptr);
  if (output && out) *output = out;
  g_free(out);
  return ran && g_spawn_check_wait_status(status, nullptr);
}

class ShellGroups : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test starts on the launcher with the page API object present.
    ASSERT_TRUE(wait_for_load(view(), local_prefix)) << "the launcher did not load";
    ASSERT_EQ(run_js(view(), "return typeof window.__ORVANE__;"), "object");
    // Past the launcher's own 300 ms hand-over, which the fence turns away: a page-started
    // navigation that comes while a test's load is still provisional would cancel that load.
    pump_for(0.8);
  }

  GtkWindow* window() const { return app_.window(); }
  WebKitWebView* view() const { return app_.view(); }

  // Serves html at path on the local server, loads it, and waits until the view reaches that URL.
  void load_remote(const std::string& path, const std::string& html) {
    server_.route(path, "text/html", html);
    webkit_web_view_load_uri(view(), (server_.base_url() + path).c_str());
    ASSERT_TRUE(wait_for_load(view(), server_.base_url() + path));
  }

  // Declared before fence_ because its initializer reads both app_ and server_. It is also
  // destroyed after the fence, so the fence can still disconnect from the view.
  TestApp app_;
  LocalHttpServer server_;
  // Made right after the app, before the loop has run once: the launcher's hand-over comes later.
  NavigationFence fence_{app_.view(), {"orvane://", server_.base_url()}};
};

// The page API's PhysicalSize and PhysicalPosition as JSON.stringify writes them.
Json physical_size(int width, int height) { return Json{{"width", width}, {"height", height}}; }
// For example, a window origin of (10, 20) at scale 2 becomes {"x":20,"y":40}.
Json physical_position(int x, int y) { return Json{{"x", x}, {"y", y}}; }

// What the page API should report for a monitor: GDK's logical geometry and work area multiplied
// by the scale factor. For example, 1024 × 768 at scale 2 gives a size of 2048 × 1536. name is
// null when GDK knows no model.
Json expected_monitor(GdkMonitor* monitor) {
  GdkRectangle g{}, w{};
  gdk_monitor_get_geometry(monitor, &g);
  gdk_monitor_get_workarea(monitor, &w);
  const int s = gdk_monitor_get_scale_factor(monitor);
  const char* model = gdk_monitor_get_model(monitor);
  return Json{{"name", model ? Json(model) : Json(nullptr)},
              {"size", physical_size(g.width * s, g.height * s)},
              {"position", physical_position(g.x * s, g.y * s)},
              {"scaleFactor", s},
              {"workArea",
               {{"position", {{"x", w.x * s}, {"y", w.y * s}}},
                {"size", {{"width", w.width * s}, {"height", w.height * s}}}}}};
}

TEST_F(ShellGroups, LocalPageReadsAppPathWindowAndWebviewAsGtkSeesThem) {
  const Json got = run_js(view(), R"JS(
    const api = window.__ORVANE__;
    const w = api.window.getCurrentWindow();
    const wv = api.webview.getCurrentWebview();
    const failed = (promise) => promise.then((value) => ({ resolved: value }), (error) => String(error));
    return {
      app: [await api.app.getVersion(), await api.app.getName(), await api.app.getIdentifier(),
            await api.app.getShellVersion(), await api.app.getBundleType(), await api.app.supportsMultipleWindows()],
      path: {
        appData: await api.path.appDataDir(), appLog: await api.path.appLogDir(), home: await api.path.homeDir(),
        resource: await failed(api.path.resolveResource('x')),
        join: await api.path.join('a', 'b', '..', 'c'), resolve: await api.path.resolve('/x', 'y/'),
        dirname: await api.path.dirname('/a/b.txt'), extname: await api.path.extname('/a/b.txt'),
        basename: await api.path.basename('/a/b.txt', '.txt'), absolute: await api.path.isAbsolute('a'),
        sep: api.path.sep(), delimiter: api.path.delimiter(),
      },
      windows: (await api.window.getAllWindows()).map((x) => x.label),
      window: {
        scale: await w.scaleFactor(), innerSize: await w.innerSize(), outerSize: await w.outerSize(),
        innerPosition: await w.innerPosition(), outerPosition: await w.outerPosition(), title: await w.title(),
        flags: [await w.isMaximized(), await w.isMinimized(), await w.isFullscreen(), await w.isDecorated(),
                await w.isResizable(), await w.isMaximizable(), await w.isMinimizable(), await w.isClosable(),
                await w.isVisible(), await w.isEnabled(), await w.isAlwaysOnTop()],
        focused: await w.isFocused(), theme: await w.theme(),
        ids: [await w.activityName(), await w.sceneIdentifier()],
      },
      monitors: await w.availableMonitors(), current: await w.currentMonitor(), primary: await w.primaryMonitor(),
      atOrigin: await w.monitorFromPoint(0, 0), nowhere: await w.monitorFromPoint(-50000, -50000),
      webviews: (await api.webview.getAllWebviews()).map((v) => [v.label, v.window.label]),
      webview: { size: await wv.size(), position: await wv.position(), devtools: await wv.toggleDevtools() },
    };
  )JS");
  // An "error" key means the page script failed instead of returning the object.
  ASSERT_FALSE(got.contains("error")) << got.dump();

  const auto& identity = app_.shell().definition().config.identity;
  // The shell version string embeds GTK's and WebKitGTK's runtime versions as major.minor.micro.
  const std::string gtk_version = std::to_string(gtk_get_major_version()) + "." +
                                  std::to_string(gtk_get_minor_version()) + "." +
                                  std::to_string(gtk_get_micro_version());
  const std::string webkit_version = std::to_string(webkit_get_major_version()) + "." +
                                     std::to_string(webkit_get_minor_version()) + "." +
                                     std::to_string(webkit_get_micro_version());
  // The app's bundle type is null, and it reports support for multiple windows.
  EXPECT_EQ(got["app"],
            (Json{"0.1.0", "orvane", identity.identifier,
                  "orvane-shell 0.1.0 (GTK " + gtk_version + ", WebKitGTK " + webkit_version + ")", nullptr,
                  true}));

  // The app's data directory is the user data directory plus the identifier, and logs sit in its
  // logs subdirectory.
  const std::string app_data = std::string(g_get_user_data_dir()) + "/" + identity.identifier;
  EXPECT_EQ(got["path"],
            (Json{{"appData", app_data},
                  {"appLog", app_data + "/logs"},
                  {"home", g_get_home_dir()},
                  {"resource",
                   "the `resource` directory does not exist on Linux: orvane carries its resources "
                   "inside its executable"},
                  {"join", "a/c"},
                  {"resolve", "/x/y"},
                  {"dirname", "/a"},
                  {"extname", ".txt"},
                  {"basename", "b"},
                  {"absolute", false},
                  {"sep", "/"},
                  {"delimiter", ":"}}));

  EXPECT_EQ(got["windows"], Json{"main"});
  const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(window()));
  GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(window()));
  int width = 0, height = 0, x = 0, y = 0;
  gtk_window_get_size(window(), &width, &height);
  // The origin is where the client area starts on screen; the frame extents below include
  // decorations, so they give the outer position and size.
  gdk_window_get_origin(surface, &x, &y);
  GdkRectangle frame{};
  gdk_window_get_frame_extents(surface, &frame);
  const Json& w = got["window"];
  EXPECT_EQ(w["scale"], scale);
  // Sizes and positions come back in physical pixels, so every GTK value is multiplied by the
  // scale.
  EXPECT_EQ(w["innerSize"], physical_size(width * scale, height * scale));
  EXPECT_EQ(w["innerSize"]["width"], 900 * scale);  // the definition's client area
  EXPECT_EQ(w["innerPosition"], physical_position(x * scale, y * scale));
  EXPECT_EQ(w["outerSize"], physical_size(frame.width * scale, frame.height * scale));
  EXPECT_EQ(w["outerPosition"], physical_position(frame.x * scale, frame.y * scale));
  EXPECT_EQ(w["title"], "Vandrel");
  // maximized, minimized, fullscreen, decorated, resizable, maximizable, minimizable, closable,
  // visible, enabled, always on top
  EXPECT_EQ(w["flags"], (Json{false, false, false, true, true, true, true, true, true, true, false}));
  EXPECT_EQ(w["focused"], static_cast<bool>(gtk_window_is_active(window())));
  EXPECT_EQ(w["theme"], "light");
  EXPECT_EQ(w["ids"], (Json{nullptr, nullptr}));
  // Tests beside this one move the pointer: compare only a reading the pointer held still for.
  GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default()));
  bool compared = false;
  for (int attempt = 0; attempt < 5 && !compared; ++attempt) {
    int before_x = 0, before_y = 0, after_x = 0, after_y = 0;
    gdk_device_get_position(pointer, nullptr, &before_x, &before_y);
    const Json cursor =
        run_js(view(), "return await window.__ORVANE__.window.getCurrentWindow().cursorPosition();");
    gdk_device_get_position(pointer, nullptr, &after_x, &after_y);
    if (before_x != after_x || before_y != after_y) continue;
    EXPECT_EQ(cursor, physical_position(after_x * scale, after_y * scale));
    compared = true;
  }
  EXPECT_TRUE(compared) << "the pointer never held still";

  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window()));
  Json monitors = Json::array();
  // One expected entry per GDK monitor, in GDK's order, which the page's list must match.
  for (int i = 0; i < gdk_display_get_n_monitors(display); ++i)
    monitors.push_back(expected_monitor(gdk_display_get_monitor(display, i)));
  ASSERT_FALSE(monitors.empty());
  EXPECT_EQ(got["monitors"], monitors);
  EXPECT_EQ(got["current"], expected_monitor(gdk_display_get_monitor_at_window(display, surface)));
  GdkMonitor* primary = gdk_display_get_primary_monitor(display);
  // Without a primary monitor the page must report null.
  EXPECT_EQ(got["primary"], primary ? expected_monitor(primary) : Json(nullptr));
  EXPECT_EQ(got["atOrigin"], expected_monitor(gdk_display_get_monitor_at_point(display, 0, 0)));
  // A point far off every monitor gives null, not the nearest monitor.
  EXPECT_EQ(got["nowhere"], nullptr);

  EXPECT_EQ(got["webviews"], Json::array({Json::array({"main", "main"})}));
  GtkWidget* web_view = GTK_WIDGET(view());
  int view_x = -1, view_y = -1;
  // Where the web view's top-left corner sits inside the window, in logical pixels, for the
  // webview position check.
  ASSERT_TRUE(gtk_widget_translate_coordinates(web_view, GTK_WIDGET(window()), 0, 0, &view_x, &view_y));
  EXPECT_EQ(got["webview"]["size"], physical_size(gtk_widget_get_allocated_width(web_view) * scale,
                                                  gtk_widget_get_allocated_height(web_view) * scale));
  EXPECT_EQ(got["webview"]["position"], physical_position(view_x * scale, view_y * scale));
  // toggleDevtools resolves to null.
  EXPECT_EQ(got["webview"]["devtools"], nullptr);

  // The theme follows GTK's dark preference.
  g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", TRUE, nullptr);
  EXPECT_EQ(run_js(view(), "return await window.__ORVANE__.window.getCurrentWindow().theme();"), "dark");
}

// Runs each command through the bridge internals and returns what each call was rejected with
// (or "resolved").
Json refusals(WebKitWebView* view, const std::vector<std::string>& commands) {
  return run_js(view, "const commands = " + Json(commands).dump() + R"JS(;
    const out = [];
    for (const cmd of commands)
      out.push(await window.__ORVANE_INTERNALS__.invoke(cmd, {}).then(() => 'resolved', (e) => String(e)));
    out.push(await window.print().then(() => 'resolved', (e) => String(e)));
    return out;
  )JS");
}

TEST_F(ShellGroups, UngrantedCommandsAndUnbuiltGroupsOnTheLocalPage) {
  const Json got = refusals(view(), {"plugin:window|set_title", "plugin:app|default_window_icon",
                                     "plugin:webview|create_webview", "plugin:menu|new", "plugin:tray|new"});
  // menu|new and tray|new answer "not found" with the short name: those groups are absent. The
  // granted-group commands and print are refused by the access list.
  EXPECT_EQ(got, (Json{"Command plugin:window|set_title not allowed by ACL",
                       "Command plugin:app|default_window_icon not allowed by ACL",
                       "Command plugin:webview|create_webview not allowed by ACL", "Command new not found",
                       "Command new not found", "Command plugin:webview|print not allowed by ACL"}));
  // The refused set_title left the window's title as it was.
  EXPECT_STREQ(gtk_window_get_title(window()), "Vandrel");
}

TEST_F(ShellGroups, EveryGrantedWordOfTheBuiltGroupsIsHandled) {
  // Called without arguments, so some answer with an argument error; none may be unknown.
  std::vector<std::string> granted;
  // Every grant in the permission table whose command belongs to the six groups checked here.
  for (const auto& [name, grants] : permissions::build_command_permission_table().grants) {
    const bool built = name.starts_with("plugin:app|") || name.starts_with("plugin:path|") ||
                       name.starts_with("plugin:window|") || name.starts_with("plugin:webview|") ||
                       name.starts_with("plugin:image|") || name.starts_with("plugin:resources|");
    // internal_toggle_maximize is left out because it works without arguments and would really
    // toggle the window; it has its own test.
    if (built && name != "plugin:window|internal_toggle_maximize") granted.push_back(name);
  }
  // The total (53) pins the table's size for these groups, so an added or removed grant fails here
  // first.
  ASSERT_EQ(granted.size(), 8u + 8u + 27u + 4u + 5u + 1u);
  const Json answers = run_js(view(), "const commands = " + Json(granted).dump() + R"JS(;
    const out = {};
    for (const cmd of commands)
      out[cmd] = await window.__ORVANE_INTERNALS__.invoke(cmd, {}).then(() => 'resolved', (e) => String(e));
    return out;
  )JS");
  // Answers are keyed by command name, so a missing or duplicated answer shows up as a size
  // mismatch.
  ASSERT_EQ(answers.size(), granted.size()) << answers.dump();
  for (const auto& [command, answer] : answers.items()) {
    const std::string text = answer.get<std::string>();
    // An argument error is acceptable; only "not found" or "not allowed" would mean the command is
    // unhandled or ungranted.
    EXPECT_EQ(text.find("not found"), std::string::npos) << command << ": " << text;
    EXPECT_EQ(text.find("not allowed"), std::string::npos) << command << ": " << text;
  }
}

TEST_F(ShellGroups, RemotePageIsRefusedEveryGroup) {
  // From here on the view shows a page from the local HTTP server instead of the launcher.
  load_remote("/chat", "<!doctype html><title>chat</title><p>chat");
  const std::vector<std::string> commands = {"plugin:app|version",
                                             "plugin:path|join",
                                             "plugin:window|title",
                                             "plugin:window|internal_toggle_maximize",
                                             "plugin:webview|get_all_webviews",
                                             "plugin:image|new",
                                             "plugin:resources|close",
                                             "plugin:menu|new",
                                             "plugin:tray|new"};
  Json expected = Json::array();
  // Every group is refused on the remote page, including those granted to the local page.
  for (const auto& command : commands) expected.push_back("Command " + command + " not allowed by ACL");
  // print's refusal closes the list, as refusals always appends it.
  expected.push_back("Command plugin:webview|print not allowed by ACL");
  EXPECT_EQ(refusals(view(), commands), expected);
  // And through the page API object, as a page author would call it.
  EXPECT_EQ(run_js(view(), "return await window.__ORVANE__.app.getName().then(() => 'resolved', String);"),
            "Command plugin:app|name not allowed by ACL");
}

// 2 × 2 RGBA and 1 × 2 RGB (no alpha channel) PNG files, written without gdk-pixbuf.
const std::vector<int> png_rgba = {
    137, 80, 78,  71,  13,  10,  26,  10, 0,   0,   0,   13,  73, 72, 68,  82,  0,   0,   0,   2,  0,
    0,   0,  2,   8,   6,   0,   0,   0,  114, 182, 13,  36,  0,  0,  0,   26,  73,  68,  65,  84, 120,
    156, 99, 224, 18,  145, 251, 175, 97, 100, 211, 192, 224, 22, 16, 197, 248, 255, 255, 127, 7,  0,
    45,  92, 6,   128, 207, 9,   217, 72, 0,   0,   0,   0,   73, 69, 78,  68,  174, 66,  96,  130};
// These bytes are also written to disk for the fromPath case.
const std::vector<int> png_rgb = {137, 80, 78,  71,  13,  10,  26, 10, 0,  0,   0,  13,  73,  72, 68,
                                  82,  0,  0,   0,   1,   0,   0,  0,  2,  8,   2,  0,   0,   0,  22,
                                  227, 33, 112, 0,   0,   0,   16, 73, 68, 65,  84, 120, 156, 99, 96,
                                  100, 98, 102, 248, 245, 251, 15, 0,  6,  10,  2,  248, 76,  40, 217,
                                  205, 0,  0,   0,   0,   73,  69, 78, 68, 174, 66, 96,  130};

TEST_F(ShellGroups, ImagesRoundTripAndFreedOnesAreRefused) {
  const std::string file = std::string(g_get_user_cache_dir()) + "/fixture.png";
  // The cache directory may not exist yet; the file is written there.
  g_mkdir_with_parents(g_get_user_cache_dir(), 0700);
  // Each int in the table is narrowed to one char of the file's contents.
  std::string file_bytes(png_rgb.begin(), png_rgb.end());
  ASSERT_TRUE(
      g_file_set_contents(file.c_str(), file_bytes.data(), static_cast<gssize>(file_bytes.size()), nullptr));

  // The script decodes both byte tables, opens the file and closes it again, and builds an image
  // from raw RGBA. It stores that image's rid in sessionStorage so the number survives the reload
  // below, then collects the answers for closed, unsupported, truncated, wrongly sized and missing
  // inputs.
  const Json got = run_js(view(), "const pngs = " + Json{png_rgba, png_rgb}.dump() +
                                      "; const file = " + Json(file).dump() + R"JS(;
    const { Image } = window.__ORVANE__.image;
    const failed = (promise) => promise.then(() => 'resolved', (error) => String(error));
    const decoded = [];
    for (const png of pngs) {
      const image = await Image.fromBytes(new Uint8Array(png));
      decoded.push({ size: await image.size(), rgba: Array.from(await image.rgba()) });
    }
    const fromFile = await Image.fromPath(file);
    const fileSize = await fromFile.size();
    await fromFile.close();
    const made = await Image.new([1, 2, 3, 4, 5, 6, 7, 8], 1, 2);
    sessionStorage.setItem('rid', String(made.rid));
    return {
      decoded, fileSize, madeRgba: Array.from(await made.rgba()), madeSize: await made.size(),
      closedRid: fromFile.rid, afterClose: await failed(fromFile.size()), closeAgain: await failed(fromFile.close()),
      notAnImage: await failed(Image.fromBytes([71, 73, 70, 56, 57, 97, 1, 0])),
      broken: await failed(Image.fromBytes(pngs[0].slice(0, 40))),
      wrongLength: await failed(Image.new([1, 2, 3], 1, 1)),
      missingFile: await failed(Image.fromPath('/nonexistent/x.png')),
    };
  )JS");
  ASSERT_FALSE(got.contains("error")) << got.dump();
  EXPECT_EQ(got["decoded"][0]["size"], (Json{{"width", 2}, {"height", 2}}));
  EXPECT_EQ(got["decoded"][0]["rgba"],
            (Json{10, 20, 30, 255, 40, 50, 60, 128, 70, 80, 90, 1, 255, 255, 255, 64}));
  EXPECT_EQ(got["decoded"][1]["size"], (Json{{"width", 1}, {"height", 2}}));
  EXPECT_EQ(got["decoded"][1]["rgba"], (Json{1, 2, 3, 255, 250, 251, 252, 255}));
  EXPECT_EQ(got["fileSize"], (Json{{"width", 1}, {"height", 2}}));
  EXPECT_EQ(got["madeRgba"], (Json{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(got["madeSize"], (Json{{"width", 1}, {"height", 2}}));
  // A closed image's number is refused both for reading and for a second close, with a message
  // naming that rid.
  const std::string gone = "resource id " + got["closedRid"].dump() + " not found";
  EXPECT_EQ(got["afterClose"], gone);
  EXPECT_EQ(got["closeAgain"], gone);
  EXPECT_EQ(got["notAnImage"], "unsupported image format: PNG, JPEG and ICO images are read");
  // Only the message's start is fixed; the rest varies with the decoder's own error.
  EXPECT_EQ(got["broken"].get<std::string>().rfind("the image could not be decoded", 0), 0u) << got["broken"];
  // The raw length must be width × height × 4: 1 × 1 needs 4 bytes, so 3 is refused.
  EXPECT_EQ(got["wrongLength"], "an RGBA image of 1 × 1 needs 4 bytes, not 3");
  EXPECT_EQ(got["missingFile"].get<std::string>().rfind("cannot read `/nonexistent/x.png`", 0), 0u);

  // The next document of the web view cannot reach the previous one's images.
  int finished = 0;
  // Finished loads are counted through the signal directly, and the handler is disconnected before
  // the assertion can end the test.
  const gulong watch =
      shell::connect_signal<void(WebKitLoadEvent)>(view(), "load-changed", [&finished](WebKitLoadEvent e) {
        if (e == WEBKIT_LOAD_FINISHED) ++finished;
      });
  webkit_web_view_reload(view());
  const bool reloaded = wait_until([&] { return finished > 0; }, 10);
  g_signal_handler_disconnect(view(), watch);
  ASSERT_TRUE(reloaded);
  // The image was made by the previous document, and its number is read back from sessionStorage.
  const Json after = run_js(view(), R"JS(
    const rid = Number(sessionStorage.getItem('rid'));
    return [rid, await window.__ORVANE_INTERNALS__.invoke('plugin:image|size', { rid }).then(() => 'resolved', String)];
  )JS");
  // The number that was valid before the reload is now unknown to the bridge.
  EXPECT_EQ(after[1], "resource id " + after[0].dump() + " not found");
}

TEST_F(ShellGroups, InternalToggleMaximizeTogglesTheCallingWindow) {
  // The window manager runs only for the length of this test; without it nothing would maximise.
  TestWindowManager wm;
  ASSERT_TRUE(wm.ready());
  ASSERT_FALSE(gtk_window_is_maximized(window()));
  // The command is sent through the bridge internals with no arguments, and the page then reads
  // the state back.
  const std::string toggle =
      "await window.__ORVANE_INTERNALS__.invoke('plugin:window|internal_toggle_maximize');"
      "return await window.__ORVANE__.window.getCurrentWindow().isMaximized();";

  run_js(view(), toggle);
  ASSERT_TRUE(wait_until([&] { return gtk_window_is_maximized(window()); }, 10))
      << "the window never maximised";
  GdkMonitor* monitor = gdk_display_get_monitor_at_window(gtk_widget_get_display(GTK_WIDGET(window())),
                                                          gtk_widget_get_window(GTK_WIDGET(window())));
  GdkRectangle screen{};
  gdk_monitor_get_geometry(monitor, &screen);
  // Maximised means the window has taken the whole monitor geometry; the resize can arrive after
  // the state change, so it is waited for separately.
  ASSERT_TRUE(wait_until(
      [&] {
        int width = 0, height = 0;
        gtk_window_get_size(window(), &width, &height);
        return width == screen.width && height == screen.height;
      },
      10));
  EXPECT_EQ(run_js(view(), "return await window.__ORVANE__.window.getCurrentWindow().isMaximized();"), true);

  run_js(view(), toggle);
  // A second call restores the window, so the command toggles rather than only maximising.
  ASSERT_TRUE(wait_until([&] { return !gtk_window_is_maximized(window()); }, 10))
      << "the window stayed maximised";
  EXPECT_EQ(run_js(view(), "return await window.__ORVANE__.window.getCurrentWindow().isMaximized();"), false);
}

// The drag area sits in the page's top left corner; the window is moved to the screen's top left
// corner and raised, away from the centred windows of tests that may run beside this one.
class DragRegion : public ShellGroups {
 protected:
  // A fixed 200 × 80 CSS-pixel element in the page's top-left corner, marked with the shell's
  // drag-region attribute.
  static std::string drag_markup() {
    return "<div id='drag' " + std::string(shell::groups::drag_region_attribute) +
           " style='position:fixed;left:0;top:0;width:200px;height:80px'></div>";
  }
  // Counts what reaches the page's own listeners on the drag area.
  static constexpr const char* counters =
      "window.seen = { mousedown: 0, dblclick: 0 };"
      "const drag = document.getElementById('drag');"
      "drag.addEventListener('mousedown', () => window.seen.mousedown++);"
      "drag.addEventListener('dblclick', () => window.seen.dblclick++);";

  // Where the centre of the drag area is on the screen.
  std::pair<int, int> place_window_and_find_drag_area() {
    // Moves the window to the screen's top-left corner, raises it, and waits up to 10 s for its
    // client area to reach (0, 0) before measuring.
    gtk_window_move(window(), 0, 0);
    gtk_window_present(window());
    GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(window()));
    EXPECT_TRUE(wait_until(
        [&] {
          int x = -1, y = -1;
          gdk_window_get_origin(surface, &x, &y);
          return x == 0 && y == 0;
        },
        10));
    // Gives the page time to lay out at the new place before its rectangle is read.
    pump_for(0.3);
    int view_x = 0, view_y = 0, origin_x = 0, origin_y = 0;
    gtk_widget_translate_coordinates(GTK_WIDGET(view()), GTK_WIDGET(window()), 0, 0, &view_x, &view_y);
    gdk_window_get_origin(surface, &origin_x, &origin_y);
    const Json rect = run_js(view(),
                             "const r = document.getElementById('drag').getBoundingClientRect();"
                             "return [r.left + r.width / 2, r.top + r.height / 2];");
    // Screen point = window origin + web view offset + element centre. The element's centre is at
    // (100, 40) in the page, so with the view at the window's corner and the window at (0, 0) this
    // gives (100, 40).
    return {origin_x + view_x + static_cast<int>(rect[0].get<double>()),
            origin_y + view_y + static_cast<int>(rect[1].get<double>())};
  }

  Json seen() { return run_js(view(), "return window.seen;"); }

  // Clicks once at the point, then waits and checks that nothing reached the page, the window did
  // not move, and it is not maximised. It then double-clicks and waits for the page's dblclick
  // listener to see it.
  void press_once_then_double_click(std::pair<int, int> at) {
    int frame_x = 0, frame_y = 0;
    gtk_window_get_position(window(), &frame_x, &frame_y);
    const std::string x = std::to_string(at.first), y = std::to_string(at.second);
    ASSERT_TRUE(run_program({"xdotool", "mousemove", x, y, "click", "1"}));
    // A single press is the drag script's alone and moves nothing (start_dragging is refused).
    pump_for(0.8);  // longer than the double-click time, so the next two presses pair up alone
    // The single press did not reach the page's own mousedown listener.
    EXPECT_EQ(seen()["mousedown"], 0);
    int after_x = -1, after_y = -1;
    gtk_window_get_position(window(), &after_x, &after_y);
    // The window is where it was before the press: the press started no drag.
    EXPECT_EQ(std::make_pair(after_x, after_y), std::make_pair(frame_x, frame_y));
    EXPECT_FALSE(gtk_window_is_maximized(window()));

    // Two clicks 60 ms apart at the same spot make up one double click.
    ASSERT_TRUE(run_program({"xdotool", "click", "--repeat", "2", "--delay", "60", "1"}));
    // The page's own dblclick listener still fires on the drag area.
    ASSERT_TRUE(wait_until([&] { return seen()["dblclick"] == 1; }, 10))
        << "the double click never reached the page";
  }
};

TEST_F(DragRegion, DoubleClickTogglesMaximiseOnTheLocalPage) {
  TestWindowManager wm;
  ASSERT_TRUE(wm.ready());
  // The launcher's body is replaced with the drag area, and the counters are installed on it.
  run_js(view(), "document.body.innerHTML = " + Json(drag_markup()).dump() + ";" + counters);
  const auto at = place_window_and_find_drag_area();
  press_once_then_double_click(at);
  // On the application's own page the double click maximises the window.
  EXPECT_TRUE(wait_until([&] { return gtk_window_is_maximized(window()); }, 10))
      << "the window never maximised";
}

TEST_F(DragRegion, DoubleClickDoesNothingOnARemotePage) {
  TestWindowManager wm;
  ASSERT_TRUE(wm.ready());
  // The same markup and counters, now served by the remote page itself.
  load_remote("/drag", "<!doctype html><body>" + drag_markup() + "<script>" + counters + "</script>");
  const auto at = place_window_and_find_drag_area();
  press_once_then_double_click(at);
  // One second for a toggle that would have come, so that a late maximise would still be caught.
  pump_for(1.0);
  EXPECT_FALSE(gtk_window_is_maximized(window()));
}

}  // namespace
}  // namespace orvane::testing
