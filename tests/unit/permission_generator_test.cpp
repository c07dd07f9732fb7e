// The build-time generator of the permission table must refuse broken data with a message that
// names the file and the entry, and must then leave no table behind.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <sys/wait.h>

namespace {

namespace fs = std::filesystem;

// Holds the generator's exit code, or -1 when it could not be started or did not exit normally,
// along with its combined stdout and stderr text.
struct GeneratorRun {
  int status;
  std::string output;
};

class PermissionGenerator : public ::testing::Test {
 protected:
  // Each test gets a fresh directory from mkdtemp holding a valid catalogue, three group files and
  // one grant. The groups directory must exist before its files are written.
  void SetUp() override {
    char name[] = "/tmp/orvane-gen-permissions-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    dir_ = name;
    fs::create_directory(dir_ / "groups");
    write_valid_data();
  }
  // Removes the whole directory, the generated table included.
  void TearDown() override { fs::remove_all(dir_); }

  // Deletes any existing table first, so a leftover from an earlier generate call cannot pass the
  // existence check. In the valid data, core's default set includes core:app:default. The single
  // grant gives window main, with local origin, the core and notification default sets.
  void write_valid_data() {
    fs::remove(output());
    write("catalogue.json", R"({"groups": [
      {"key": "core", "file": "groups/core.json"},
      {"key": "core:app", "file": "groups/app.json"},
      {"key": "notification", "file": "groups/notification.json"}]})");
    write("groups/core.json", R"({"commands": [], "default": ["core:app:default"]})");
    write("groups/app.json", R"({"commands": ["version", "app_hide"], "default": ["allow-version"]})");
    write("groups/notification.json", R"({"commands": ["notify"], "default": ["allow-notify"]})");
    write("grants.json", R"({"grants": [{"windows": ["main"], "origin": "local",
                                          "permissions": ["core:default", "notification:default"]}]})");
  }

  // Overwrites the named file relative to the test directory; names under groups/ depend on SetUp
  // having created that directory.
  void write(const std::string& name, const std::string& text) { std::ofstream(dir_ / name) << text; }

  // Runs the generator binary at ORVANE_GEN_PERMISSIONS through the shell, with the catalogue,
  // grants and output paths each in single quotes. Stderr is redirected into the pipe so error
  // text is captured along with stdout.
  GeneratorRun generate() {
    const std::string command = std::string("'") + ORVANE_GEN_PERMISSIONS + "' '" +
                                (dir_ / "catalogue.json").string() + "' '" + (dir_ / "grants.json").string() +
                                "' '" + output().string() + "' 2>&1";
    GeneratorRun run{-1, {}};
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    char buffer[512];
    // Reads until fread returns 0, so all output is collected before pclose waits for the process.
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.output.append(buffer, n);
    const int raw = pclose(pipe);
    // pclose returns a wait status; only a normal exit yields a code, and anything else is
    // recorded as -1.
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return run;
  }

  fs::path output() const { return dir_ / "table.cpp"; }

  fs::path dir_;
};

// With valid data, version and notify are reachable through default sets and map to grant_0.
// app_hide is outside app's default and gets no entry, yet a deny-app-hide permission for it is
// still written, with the underscore turned into a hyphen.
TEST_F(PermissionGenerator, ResolvesSetsIntoGrantedCommandNames) {
  const GeneratorRun run = generate();
  ASSERT_EQ(run.status, 0) << run.output;
  std::ifstream in(output());
  const std::string text{std::istreambuf_iterator<char>(in), {}};
  EXPECT_NE(text.find("{\"plugin:app|version\", {grant_0}}"), std::string::npos) << text;
  EXPECT_NE(text.find("{\"plugin:notification|notify\", {grant_0}}"), std::string::npos);
  EXPECT_EQ(text.find("\"plugin:app|app_hide\", {"), std::string::npos);
  EXPECT_NE(text.find("{\"deny-app-hide\", Permission{\"deny-app-hide\", {}, {\"app_hide\"}}}"),
            std::string::npos);
}

// Each case restores the valid data and breaks a single file. It then requires exit code 1, the
// expected message fragment found anywhere in the output, the common error prefix, and no table
// file left behind.
TEST_F(PermissionGenerator, RefusesUnknownSetsPermissionsWordsAndKeys) {
  struct Case {
    const char* file;
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"grants.json",
       R"({"grants": [{"windows": ["main"], "origin": "local", "permissions": ["core:pat:default"]}]})",
       "unknown permission set \"core:pat:default\": there is no group \"core:pat\""},
      {"grants.json",
       R"({"grants": [{"windows": ["main"], "origin": "local", "permissions": ["core:app:allow-hide"]}]})",
       "group \"core:app\" has no command word \"hide\""},
      {"grants.json",
       R"({"grants": [{"windows": ["main"], "origin": "local", "permissions": ["core:app:version"]}]})",
       "unknown permission \"core:app:version\""},
      {"grants.json", R"({"grants": [{"windows": ["main"], "origin": "local", "permissions": ["default"]}]})",
       "\"default\" must name its group"},
      {"grants.json", R"({"grants": [{"windows": [], "origin": "local", "permissions": ["core:default"]}]})",
       "names no window or web view"},
      {"grants.json",
       R"({"grants": [{"windows": ["main"], "origin": "remote", "permissions": ["core:default"]}]})",
       "\"origin\" must be"},
      // A broken default set fails even when no grant uses its group.
      {"groups/notification.json", R"({"commands": ["notify"], "default": ["allow-notfy"]})",
       "group \"notification\" has no command word \"notfy\""},
      {"groups/core.json", R"({"commands": [], "default": ["core:ap:default"]})",
       "unknown permission set \"core:ap:default\""},
      {"groups/core.json", R"({"commands": [], "default": ["core:default"]})", "includes itself"},
      {"groups/app.json", R"({"commands": ["Version"], "default": []})", "bad command word \"Version\""},
      {"groups/app.json", R"({"commands": ["version", "version"], "default": []})", "listed twice"},
      {"groups/app.json", R"({"commands": ["version"], "defualt": []})", "unknown key \"defualt\""},
      {"groups/app.json", R"({"commands": ["version"], "default": [)", "not valid JSON"},
      {"catalogue.json", R"({"groups": [{"key": "core", "file": "groups/missing.json"}]})", "cannot open"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + ": " + c.text);
    write_valid_data();
    write(c.file, c.text);
    const GeneratorRun run = generate();
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("gen_permissions: error: "), std::string::npos);
    EXPECT_FALSE(fs::exists(output()));
  }
}

}  // namespace
