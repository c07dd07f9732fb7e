// The toolkit-free parts of the shell's own command groups: path rules, base directories, the
// per-page resource table, images from raw pixels and the app group.
#include <glib.h>
#include <gtest/gtest.h>

#include <optional>

#include "shell/groups/app_group.hpp"
#include "shell/groups/base_directories.hpp"
#include "shell/groups/bundle_type.hpp"
#include "shell/groups/image_group.hpp"
#include "shell/groups/path_group.hpp"
#include "shell/groups/posix_path.hpp"

namespace orvane::shell::groups {
namespace {

using bridge::Json;

// Runs one command through a group and returns what it answered. Answers travel to the main
// loop, so the loop runs until one arrives.
struct Outcome {
  // Set from the group's return value. False means the group does not answer this word, and then
  // no reply is awaited.
  bool handled = false;
  // Stays empty if the group never answers within the loop budget.
  std::optional<bridge::Reply> reply;
  // json and bytes read the reply without checking it. std::get throws if the body holds the other
  // alternative.
  bool ok() const { return reply && reply->success; }
  Json json() const { return std::get<Json>(reply->body); }
  bridge::Bytes bytes() const { return std::get<bridge::Bytes>(reply->body); }
  // Empty both on success and when no reply came, so a non-empty result means a failed reply
  // arrived.
  std::string error() const {
    return reply && !reply->success ? std::get<Json>(reply->body).get<std::string>() : "";
  }
};

// A local page in the main window. page_id identifies the document, and tests pass another number
// to act as a different document of the same web view.
bridge::CallContext page(std::uint64_t page_id, std::string webview = "main") {
  return bridge::CallContext{
      "main", std::move(webview), {permissions::OriginKind::local, "orvane://localhost"}, page_id};
}

// Sends one command, with a JSON object payload from page 1 by default, and returns the outcome
// once the answer has arrived or the budget runs out.
Outcome call(bridge::CommandGroup& group, std::string word, bridge::Payload arguments = Json::object(),
             bridge::CallContext caller = page(1)) {
  Outcome outcome;
  // Held by a shared pointer, so the callback's target stays valid even if the group keeps the
  // Answer after this function returns.
  auto reply = std::make_shared<std::optional<bridge::Reply>>();
  bridge::Answer answer([reply](bridge::Reply r) { *reply = std::move(r); });
  bridge::Command command;
  command.word = std::move(word);
  command.arguments = std::move(arguments);
  command.caller = std::move(caller);
  outcome.handled = group.handle(command, answer);
  // Each iteration of the default GLib context runs without blocking (FALSE). At most 1000 turns
  // are spent, so a group that never answers leaves reply empty instead of hanging the test.
  if (outcome.handled)
    for (int turns = 0; !reply->has_value() && turns < 1000; ++turns)
      g_main_context_iteration(nullptr, FALSE);
  outcome.reply = *reply;
  return outcome;
}

// These helpers work on the text alone. normalize keeps a trailing slash, stops .. at the root and
// keeps leading .. on relative paths. dirname and basename ignore trailing slashes. extname is
// empty for a dotfile and for .., and is . for a name ending in a dot.
TEST(PosixPath, LexicalOperations) {
  struct Case {
    const char* operation;
    std::string input;
    std::string expected;
  };
  const Case cases[] = {
      {"normalize", "", "."},         {"normalize", "/a//b/./c/../d", "/a/b/d"},
      {"normalize", "/../..", "/"},   {"normalize", "../a/../../b", "../../b"},
      {"normalize", "a/..", "."},     {"normalize", "/a/b/", "/a/b/"},
      {"normalize", "./", "./"},      {"dirname", "/a/b/", "/a"},
      {"dirname", "/a//b", "/a"},     {"dirname", "a", "."},
      {"dirname", "/a", "/"},         {"dirname", "/", "/"},
      {"dirname", "", "."},           {"basename", "/a/b.txt", "b.txt"},
      {"basename", "/a/b/", "b"},     {"basename", "/", ""},
      {"extname", "a.tar.gz", ".gz"}, {"extname", "/x/.profile", ""},
      {"extname", "a.", "."},         {"extname", "/a.d/b", ""},
      {"extname", "..", ""},
  };
  for (const auto& c : cases) {
    const std::string op = c.operation;
    // Dispatch on the operation text; any other text falls through to extname.
    const std::string got = op == "normalize"  ? posix_path::normalize(c.input)
                            : op == "dirname"  ? posix_path::dirname(c.input)
                            : op == "basename" ? posix_path::basename(c.input)
                                               : posix_path::extname(c.input);
    EXPECT_EQ(got, c.expected) << op << "(\"" << c.input << "\")";
  }
  EXPECT_EQ(posix_path::basename("/a/b.txt", ".txt"), "b");
  // The suffix is stripped only when something remains, so /a/.txt keeps .txt.
  EXPECT_EQ(posix_path::basename("/a/.txt", ".txt"), ".txt");  // never strips the whole name
  // join drops the empty parts, joins the rest with / and normalises: a, /b/, ../c becomes
  // a/b/../c and then a/c. With only empty parts the result is ".".
  EXPECT_EQ(posix_path::join({"a", "", "/b/", "../c"}), "a/c");
  EXPECT_EQ(posix_path::join({"", ""}), ".");
  EXPECT_EQ(posix_path::join({"/", "x"}), "/x");
  // An absolute part discards everything before it, so a, /b, c/ resolves to /b/c with the
  // trailing slash gone. With no absolute part the cwd is put in front. With no parts at all the
  // cwd comes back without its trailing slash.
  EXPECT_EQ(posix_path::resolve({"a", "/b", "c/"}, "/cwd"), "/b/c");
  EXPECT_EQ(posix_path::resolve({"a", "../b"}, "/cwd"), "/cwd/b");
  EXPECT_EQ(posix_path::resolve({}, "/cwd/"), "/cwd");
  EXPECT_TRUE(posix_path::is_absolute("/x"));
  EXPECT_FALSE(posix_path::is_absolute("x/"));
  EXPECT_FALSE(posix_path::is_absolute(""));
}

// Fixed directories for the tests. It is also passed to PathGroup as its directory provider.
// public_share and templates stay unset, so their lookups must fail.
UserDirectories sample_directories() {
  UserDirectories d;
  d.home = "/home/u";
  d.data = "/home/u/.local/share";
  d.config = "/home/u/.config";
  d.cache = "/home/u/.cache";
  d.temp = "/tmp";
  d.runtime = "/run/user/1000";
  d.desktop = "/home/u/Desktop";
  d.documents = "/home/u/Documents";
  d.downloads = "/home/u/Downloads";
  d.music = "/home/u/Music";
  d.pictures = "/home/u/Pictures";
  d.videos = "/home/u/Videos";
  // public_share and templates left unset
  return d;
}

// Each name maps to one user directory. The app names add the identifier below config, data or
// cache, and appLog adds logs below appData. data and localData resolve to the same path, as do
// appData and appLocalData.
TEST(BaseDirectories, MapOntoXdgAndTheIdentifier) {
  const auto d = sample_directories();
  const std::pair<const char*, const char*> expected[] = {
      {"audio", "/home/u/Music"},
      {"cache", "/home/u/.cache"},
      {"config", "/home/u/.config"},
      {"data", "/home/u/.local/share"},
      {"localData", "/home/u/.local/share"},
      {"document", "/home/u/Documents"},
      {"download", "/home/u/Downloads"},
      {"picture", "/home/u/Pictures"},
      {"video", "/home/u/Videos"},
      {"temp", "/tmp"},
      {"appConfig", "/home/u/.config/app.example"},
      {"appData", "/home/u/.local/share/app.example"},
      {"appLocalData", "/home/u/.local/share/app.example"},
      {"appCache", "/home/u/.cache/app.example"},
      {"appLog", "/home/u/.local/share/app.example/logs"},
      {"desktop", "/home/u/Desktop"},
      {"executable", "/home/u/.local/bin"},
      {"font", "/home/u/.local/share/fonts"},
      {"home", "/home/u"},
      {"runtime", "/run/user/1000"},
  };
  for (const auto& [name, path] : expected) {
    auto resolved = resolve_base_directory(name, d, "app.example");
    ASSERT_TRUE(resolved.ok()) << name << ": " << resolved.error().message;
    EXPECT_EQ(resolved.value(), path) << name;
  }
  // The count covers every name the group knows, including those that fail below.
  EXPECT_EQ(base_directory_names().size(), 23u);

  // Unset directories, the resource directory and unknown names each fail with their own message.
  // Lookup is case-sensitive, so AppData is unknown rather than a spelling of appData.
  const std::pair<const char*, const char*> failures[] = {
      {"public", "the `public` directory is not set on this system"},
      {"template", "the `template` directory is not set on this system"},
      {"resource",
       "the `resource` directory does not exist on Linux: orvane carries its resources inside its "
       "executable"},
      {"AppData", "unknown base directory `AppData`"},
  };
  for (const auto& [name, text] : failures) {
    auto resolved = resolve_base_directory(name, d, "app.example");
    ASSERT_FALSE(resolved.ok()) << name;
    EXPECT_EQ(resolved.error().message, text);
  }
  // runtime is optional as well: once it is reset, the runtime lookup fails.
  UserDirectories no_runtime = d;
  no_runtime.runtime.reset();
  EXPECT_FALSE(resolve_base_directory("runtime", no_runtime, "x").ok());
}

TEST(PathGroup, AnswersThroughTheCommandInterface) {
  // The third argument supplies the working directory that resolve starts from, as the /work/dir
  // result below shows.
  PathGroup group("app.example", sample_directories, [] { return std::string("/work/dir"); });

  // By the page API's number (14 = appData) and by name, with a path joined on.
  auto by_number = call(group, "resolve_directory", Json{{"directory", 14}, {"path", "sub/../file.txt"}});
  ASSERT_TRUE(by_number.ok()) << by_number.error();
  EXPECT_EQ(by_number.json(), "/home/u/.local/share/app.example/file.txt");
  EXPECT_EQ(call(group, "resolve_directory", Json{{"directory", "home"}}).json(), "/home/u");
  EXPECT_EQ(
      call(group, "resolve_directory", Json{{"directory", 11}}).error(),
      "the `resource` directory does not exist on Linux: orvane carries its resources inside its executable");
  // 0 and 24 lie on either side of the accepted numbers. A fraction and null are rejected too, and
  // each bad value must produce an error text.
  for (const Json& bad : {Json(0), Json(24), Json(2.5), Json(nullptr)})
    EXPECT_NE(call(group, "resolve_directory", Json{{"directory", bad}}).error(), "") << bad;

  EXPECT_EQ(call(group, "resolve", Json{{"paths", {"a", "b/.."}}}).json(), "/work/dir/a");
  EXPECT_EQ(call(group, "join", Json{{"paths", {"a", "b"}}}).json(), "a/b");
  EXPECT_EQ(call(group, "basename", Json{{"path", "/x/y.js"}, {"ext", ".js"}}).json(), "y");
  EXPECT_EQ(call(group, "basename", Json{{"path", "/x/y.js"}, {"ext", nullptr}}).json(), "y.js");
  EXPECT_EQ(call(group, "is_absolute", Json{{"path", "/x"}}).json(), true);

  // Argument errors name the command and the key: a missing key, a list holding a non-text
  // element, and a bytes payload where a keyed JSON value was expected.
  EXPECT_EQ(call(group, "normalize", Json::object()).error(), "command normalize missing required key path");
  EXPECT_EQ(call(group, "join", Json{{"paths", {"a", 1}}}).error(),
            "invalid args `paths` for command `join`: expected a list of texts");
  EXPECT_EQ(call(group, "dirname", bridge::Bytes{1, 2}).error(),
            "command dirname expected a value for key path but the IPC call used a bytes payload");

  // A word the group does not know is neither handled nor answered.
  auto unknown = call(group, "home_dir");
  EXPECT_FALSE(unknown.handled);
  EXPECT_FALSE(unknown.reply);
}

// Each resource is bound to the web view label and page id of the caller who added it. find and
// close succeed only for that same pair, and ids stay distinct across web views.
TEST(ResourceTable, ResourcesBelongToOneDocumentOfOneWebView) {
  ResourceTable table;
  const auto first = table.add(page(1), std::make_shared<RgbaImage>());
  const auto other_view = table.add(page(7, "other"), std::make_shared<RgbaImage>());
  EXPECT_NE(first, other_view);
  EXPECT_TRUE(table.find(page(1), first));
  EXPECT_FALSE(table.find(page(1), other_view));  // another web view's number
  EXPECT_FALSE(table.find(page(2), first));       // a later document of the same web view

  // The next document's first resource frees the previous document's.
  const auto second = table.add(page(2), std::make_shared<RgbaImage>());
  // Adding for page 2 of main freed page 1's resource, so size counts only second and other_view:
  // 2.
  EXPECT_NE(second, first);
  EXPECT_FALSE(table.find(page(1), first));
  EXPECT_EQ(table.size(), 2u);

  // Close needs the owning page, succeeds once, then fails. drop_web_view removes what is left for
  // that label.
  EXPECT_FALSE(table.close(page(1), second));
  EXPECT_TRUE(table.close(page(2), second));
  EXPECT_FALSE(table.close(page(2), second));
  table.drop_web_view("other");
  EXPECT_EQ(table.size(), 0u);
}

// Its byte decoder counts each call and always fails, and its file reader always fails. Tests can
// therefore see whether decoding was attempted, and no decoded image ever enters the table.
ImageDecoder refusing_decoder(int* calls) {
  return ImageDecoder{[calls](std::span<const std::uint8_t>) -> Result<RgbaImage> {
                        ++*calls;
                        return make_error("decoder reached");
                      },
                      [](const std::string& path) -> Result<std::vector<std::uint8_t>> {
                        return make_error("cannot read `" + path + "`");
                      }};
}

// The image and resources groups share one table. The callback records the caller's web view label
// when an image is created, so one new call from main records main once.
TEST(ImageGroup, RawPixelsRoundTripAndClosedResourcesAreGone) {
  auto table = std::make_shared<ResourceTable>();
  int decoder_calls = 0;
  std::vector<std::string> watched;
  ImageGroup image(table, refusing_decoder(&decoder_calls), [&watched](const bridge::CallContext& caller) {
    watched.push_back(caller.webview_label);
  });
  ResourcesGroup resources(table);

  // Two pixels of four bytes each fill 2 × 1. The height 1.0 shows that a whole-number float is
  // accepted as a side.
  const Json pixels = {255, 0, 0, 255, 0, 255, 0, 128};
  auto made = call(image, "new", Json{{"rgba", pixels}, {"width", 2}, {"height", 1.0}});
  ASSERT_TRUE(made.ok()) << made.error();
  // The id returned by new, passed back as rid by later commands.
  const Json rid = made.json();
  EXPECT_EQ(watched, std::vector<std::string>{"main"});

  auto rgba = call(image, "rgba", Json{{"rid", rid}});
  ASSERT_TRUE(rgba.ok());
  EXPECT_EQ(rgba.bytes(), (bridge::Bytes{255, 0, 0, 255, 0, 255, 0, 128}));
  // size reports the sides as integers, even though the height came in as 1.0.
  EXPECT_EQ(call(image, "size", Json{{"rid", rid}}).json(), (Json{{"width", 2}, {"height", 1}}));
  // Another document cannot use the number.
  EXPECT_EQ(call(image, "size", Json{{"rid", rid}}, page(9)).error(),
            "resource id " + rid.dump() + " not found");

  // A close through the resources group also removes the image from the image group, since both
  // use the table. A second close fails like any unknown id, and close_all is not a word this
  // group handles.
  EXPECT_TRUE(call(resources, "close", Json{{"rid", rid}}).ok());
  EXPECT_EQ(call(image, "rgba", Json{{"rid", rid}}).error(), "resource id " + rid.dump() + " not found");
  EXPECT_EQ(call(resources, "close", Json{{"rid", rid}}).error(), "resource id " + rid.dump() + " not found");
  EXPECT_FALSE(call(resources, "close_all").handled);

  // Pixel data that does not fit the sides, and sides out of range.
  EXPECT_EQ(call(image, "new", Json{{"rgba", pixels}, {"width", 1}, {"height", 1}}).error(),
            "an RGBA image of 1 × 1 needs 4 bytes, not 8");
  EXPECT_EQ(call(image, "new", Json{{"rgba", Json::array()}, {"width", 0}, {"height", 0}}).error(),
            "image sides must be from 1 to 16384 pixels, not 0 × 0");
  EXPECT_NE(call(image, "new", Json{{"rgba", {256, 0, 0, 0}}, {"width", 1}, {"height", 1}}).error(), "");
  EXPECT_NE(call(image, "new", Json{{"rgba", pixels}, {"width", -2}, {"height", 1}}).error(), "");

  // Bytes that are no PNG, JPEG or ICO never reach the decoder; a sniffed format does.
  EXPECT_EQ(call(image, "from_bytes", Json{{"bytes", {71, 73, 70, 56, 57, 97}}}).error(),
            "unsupported image format: PNG, JPEG and ICO images are read");
  // The decoder count is still 0, so the format check runs before any decoding.
  EXPECT_EQ(decoder_calls, 0);
  // A recognised signature is passed on, and the decoder's own error comes back unchanged.
  EXPECT_EQ(call(image, "from_bytes", bridge::Bytes{0xFF, 0xD8, 0xFF, 0xE0}).error(), "decoder reached");
  EXPECT_EQ(decoder_calls, 1);
  // from_path returns the reader's error. The table ends empty, since the only stored image was
  // closed.
  EXPECT_EQ(call(image, "from_path", Json{{"path", "/nowhere.png"}}).error(), "cannot read `/nowhere.png`");
  EXPECT_EQ(table->size(), 0u);
}

// Only the leading bytes decide the format. A PNG needs its whole signature, so the four-byte
// prefix gives nullopt. An icon header counts only when it is not a cursor and lists at least one
// image.
TEST(ImageFormat, SniffedFromTheFirstBytes) {
  using B = std::vector<std::uint8_t>;
  EXPECT_EQ(sniff_image_format(B{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0}), ImageFormat::png);
  EXPECT_EQ(sniff_image_format(B{0xFF, 0xD8, 0xFF, 0xDB}), ImageFormat::jpeg);
  EXPECT_EQ(sniff_image_format(B{0, 0, 1, 0, 1, 0}), ImageFormat::ico);
  EXPECT_EQ(sniff_image_format(B{0, 0, 1, 0, 0, 0}), std::nullopt);  // an icon file with no images
  EXPECT_EQ(sniff_image_format(B{0, 0, 2, 0, 1, 0}), std::nullopt);  // a cursor
  EXPECT_EQ(sniff_image_format(B{0x89, 'P', 'N', 'G'}), std::nullopt);
  EXPECT_EQ(sniff_image_format(B{'<', 's', 'v', 'g'}), std::nullopt);
}

// The last fact is a function that is called on each bundle_type request, so resetting bundle
// turns the next answer into null.
TEST(AppGroup, FactsAndListenerRegistrations) {
  std::optional<std::string> bundle = "deb";
  AppGroup group(AppFacts{"0.1.0", "orvane", "app.example", "orvane-shell 0.1.0 (GTK 3, WebKitGTK 2)",
                          [&bundle] { return bundle; }});
  EXPECT_EQ(call(group, "version").json(), "0.1.0");
  EXPECT_EQ(call(group, "name").json(), "orvane");
  EXPECT_EQ(call(group, "identifier").json(), "app.example");
  EXPECT_EQ(call(group, "shell_version").json(), "orvane-shell 0.1.0 (GTK 3, WebKitGTK 2)");
  EXPECT_EQ(call(group, "bundle_type").json(), "deb");
  bundle.reset();
  EXPECT_EQ(call(group, "bundle_type").json(), nullptr);
  EXPECT_EQ(call(group, "supports_multiple_windows").json(), true);
  // default_window_icon is not handled by this group.
  EXPECT_FALSE(call(group, "default_window_icon").handled);

  // register_listener takes a handler text of the form __CHANNEL__:42. remove_listener takes the
  // numeric channelId and only finds listeners that the same document registered, so page 2 fails
  // and a second removal fails too.
  EXPECT_TRUE(
      call(group, "register_listener", Json{{"event", "back-button"}, {"handler", "__CHANNEL__:42"}}).ok());
  EXPECT_EQ(
      call(group, "remove_listener", Json{{"event", "back-button"}, {"channelId", 42}}, page(2)).error(),
      "no listener for `back-button` on channel 42");  // another document registered none
  EXPECT_TRUE(call(group, "remove_listener", Json{{"event", "back-button"}, {"channelId", 42}}).ok());
  EXPECT_EQ(call(group, "remove_listener", Json{{"event", "back-button"}, {"channelId", 42}}).error(),
            "no listener for `back-button` on channel 42");

  // The text must carry the prefix and then a non-negative number. An empty, non-numeric or
  // negative id is refused, and so is 4294967296.
  const std::pair<const char*, const char*> bad_channels[] = {
      {"42", "invalid channel string"},
      {"__CHANNEL__:", "invalid channel ID"},
      {"__CHANNEL__:4x", "invalid channel ID"},
      {"__CHANNEL__:-1", "invalid channel ID"},
      {"__CHANNEL__:4294967296", "invalid channel ID"},
  };
  for (const auto& [handler, text] : bad_channels)
    EXPECT_EQ(call(group, "register_listener", Json{{"event", "e"}, {"handler", handler}}).error(), text)
        << handler;
}

// A match needs a whole line equal to the path. /usr/bin/orv is only a prefix and so does not
// match, a last line without a newline still counts, and an empty path matches nothing.
TEST(BundleType, DpkgListNamesTheExecutableExactly) {
  const std::string list = "/.\n/usr\n/usr/bin\n/usr/bin/orvane\n/usr/share/doc/orvane\n";
  EXPECT_TRUE(dpkg_list_names(list, "/usr/bin/orvane"));
  EXPECT_TRUE(dpkg_list_names("/usr/bin/orvane", "/usr/bin/orvane"));  // no final newline
  EXPECT_FALSE(dpkg_list_names(list, "/usr/bin/orv"));
  EXPECT_FALSE(dpkg_list_names(list, "/usr/local/bin/orvane"));
  EXPECT_FALSE(dpkg_list_names(list, ""));
  // This test binary was not installed by a package manager.
  EXPECT_EQ(installed_bundle_type(), std::nullopt);
}

}  // namespace
}  // namespace orvane::shell::groups
