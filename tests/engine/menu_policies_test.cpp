// The menu bar's actions and the web view's policies, in the real shell and engine.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/support/engine_support.hpp"

// Last: X11 headers define macros (None, Bool) that clash with the test framework.
#include <gdk/gdkx.h>
#include "shell/shell.hpp"

namespace orvane::testing {
namespace {

// A page of ours on a remote origin, for the policies that hold whatever the page.
const char* const policy_page = R"(<!doctype html><title>A page title</title>
<input id="a" value="hello clipboard"><input id="b">
<a id="blank" href="/other" target="_blank">new window</a>)";

GtkAboutDialog* find_about_dialog() {
  GList* toplevels = gtk_window_list_toplevels();
  GtkAboutDialog* found = nullptr;
  for (GList* item = toplevels; item; item = item->next)
    if (GTK_IS_ABOUT_DIALOG(item->data) && gtk_widget_get_visible(GTK_WIDGET(item->data)))
      found = GTK_ABOUT_DIALOG(item->data);
  g_list_free(toplevels);
  return found;
}

class MenuAndPolicies : public ::testing::Test {
 protected:
  void SetUp() override {
    server.route("/page", "text/html", policy_page);
    server.route("/other", "text/html", "<title>other</title>");
    ASSERT_TRUE(wait_for_load(app.view(), "orvane://localhost"));
    pump_for(1.0);  // past the launcher's own 300 ms hand-over, which must not race ours
    webkit_web_view_load_uri(app.view(), (server.base_url() + "/page").c_str());
    ASSERT_TRUE(wait_for_load(app.view(), server.base_url() + "/page"));
  }
  LocalHttpServer server;
  TestApp app;
};

TEST_F(MenuAndPolicies, AboutPanelShowsNameAndVersion) {
  g_action_group_activate_action(G_ACTION_GROUP(app.shell().application()), "about", nullptr);
  GtkAboutDialog* about = nullptr;
  ASSERT_TRUE(wait_until([&] { return (about = find_about_dialog()) != nullptr; }));
  EXPECT_STREQ(gtk_about_dialog_get_program_name(about), "orvane");
  EXPECT_STREQ(gtk_about_dialog_get_version(about), "0.1.0");
  EXPECT_EQ(gtk_about_dialog_get_copyright(about), nullptr);
  EXPECT_NE(gtk_about_dialog_get_logo(about), nullptr);
  EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(about)), app.window());
}

TEST_F(MenuAndPolicies, KeyboardCopyAndPasteReachThePageField) {
  const auto xid = gdk_x11_window_get_xid(gtk_widget_get_window(GTK_WIDGET(app.window())));
  xdotool("windowfocus --sync " + std::to_string(xid));
  pump_for(0.3);
  run_js(app.view(), "document.getElementById('a').focus(); return true;");
  xdotool("key ctrl+a ctrl+c");
  pump_for(0.3);
  run_js(app.view(), "document.getElementById('b').focus(); return true;");
  xdotool("key ctrl+v");
  ASSERT_TRUE(wait_until([&] {
    return run_js(app.view(), "return document.getElementById('b').value;") == "hello clipboard";
  }, 5));
}

TEST_F(MenuAndPolicies, DialogsAnswerAtOnceAndNoWindowOpens) {
  const Json answers = run_js(app.view(), R"(
    const started = performance.now();
    const alerted = alert('x');
    const confirmed = confirm('y');
    const prompted = prompt('z', 'default');
    const opened = window.open('/other');
    document.getElementById('blank').click();
    return {alerted: alerted === undefined, confirmed, prompted, opened: opened === null,
            quick: performance.now() - started < 1000};)");
  EXPECT_EQ(answers, (Json{{"alerted", true}, {"confirmed", false}, {"prompted", nullptr}, {"opened", true},
                           {"quick", true}}));
  pump_for(1.0);
  EXPECT_EQ(app.shell().windows().size(), 1u);
  EXPECT_EQ(std::string(webkit_web_view_get_uri(app.view())), server.base_url() + "/page");
  const auto& paths = server.requested_paths();
  EXPECT_EQ(std::count(paths.begin(), paths.end(), "/other"), 0);
}

TEST_F(MenuAndPolicies, WindowTitleIgnoresTheDocumentTitle) {
  run_js(app.view(), "document.title = 'Something else'; return true;");
  pump_for(0.3);
  EXPECT_STREQ(gtk_window_get_title(app.window()), "Vandrel");
}

TEST_F(MenuAndPolicies, NoInspector) {
  EXPECT_FALSE(webkit_settings_get_enable_developer_extras(webkit_web_view_get_settings(app.view())));
}

TEST_F(MenuAndPolicies, CloseWindowItemEndsTheApplication) {
  // The close request of the window's own button: the window goes, and with the last window
  // the application (the process-level test sees it exit with status 0).
  g_action_group_activate_action(G_ACTION_GROUP(app.shell().application()), "close-window", nullptr);
  ASSERT_TRUE(wait_until([&] { return app.shell().windows().empty(); }));
}

}  // namespace
}  // namespace orvane::testing
