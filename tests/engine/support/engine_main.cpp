// Entry of every engine test binary: a private home for WebKit's data, GTK on the display that
// ./test provides, then the tests.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

std::string private_home;

void use_private_home() {
  char pattern[] = "/tmp/orvane-engine-XXXXXX";
  const char* home = mkdtemp(pattern);
  if (!home) return;
  const std::string base = home;
  private_home = base;
  setenv("HOME", base.c_str(), 1);
  setenv("XDG_DATA_HOME", (base + "/data").c_str(), 1);
  setenv("XDG_CACHE_HOME", (base + "/cache").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (base + "/config").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", (base + "/runtime").c_str(), 1);
  g_mkdir_with_parents((base + "/runtime").c_str(), 0700);
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  // Listing the tests (as CTest does to discover them) needs no display.
  if (testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
  // Tests that keep their own data directory across a simulated restart set it themselves.
  if (!std::getenv("ORVANE_ENGINE_KEEP_HOME")) use_private_home();
  // Pages that head for the default chat server must not leave the machine: a loopback proxy
  // that refuses makes every non-loopback address unreachable. Tests that need their own proxy
  // set one on the web context.
  setenv("http_proxy", "http://127.0.0.1:9", 0);
  setenv("https_proxy", "http://127.0.0.1:9", 0);
  setenv("no_proxy", "127.0.0.1,localhost", 0);
  if (!gtk_init_check(nullptr, nullptr)) {
    std::fprintf(stderr, "engine tests need a display\n");
    return 1;
  }
  const int status = RUN_ALL_TESTS();
  if (!private_home.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(private_home, ignored);
  }
  return status;
}
