// From request URLs of the application's origin to the path and the keys looked up for it.
#include <string>

#include <gtest/gtest.h>

#include "assets/request_path.hpp"
#include "assets/utf8_text.hpp"

namespace orvane::assets {
namespace {

struct PathCase {
  const char* url;
  const char* path;
  const char* primary_key;
};

TEST(AssetRequestPath, TurnsRequestUrlsIntoPathsAndKeys) {
  const PathCase cases[] = {
      {"orvane://localhost", "index.html", "/index.html"},
      {"orvane://localhost/", "index.html", "/index.html"},
      {"orvane://localhost/index.html", "index.html", "/index.html"},
      {"orvane://localhost/index", "index", "/index"},
      {"orvane://localhost/room/5/", "room/5", "/room/5"},
      {"orvane://localhost/index.html?x=1#top", "index.html", "/index.html"},
      {"orvane://localhost#only-fragment", "index.html", "/index.html"},
      {"orvane://elsewhere/room/5", "index.html", "/index.html"},
      {"https://chat.example/index", "index.html", "/index.html"},
      {"orvane://localhost/%E6%88%BF%E9%97%B4%20%231", "房间 #1", "/房间 #1"},
      {"orvane://localhost/a%FFb%C3", "a\uFFFDb\uFFFD", "/a\uFFFDb\uFFFD"},
      {"orvane://localhost/100%25%zz%4", "100%%zz%4", "/100%%zz%4"},
      {"orvane://localhost/a%2Fb", "a/b", "/a/b"},
      // Only one "/" is removed at each end; what is left of a leading one makes the key as is.
      {"orvane://localhost//twice//", "/twice/", "/twice/"},
  };
  for (const auto& c : cases) {
    const std::string path = request_path(c.url);
    EXPECT_EQ(path, c.path) << c.url;
    EXPECT_EQ(key_for_path(path), c.primary_key) << c.url;
  }
}

TEST(AssetRequestPath, TriesThePathThenHtmlThenFolderIndexThenTheLauncher) {
  const std::array<std::string, 4> for_room{"/room/5", "/room/5.html", "/room/5/index.html", "/index.html"};
  EXPECT_EQ(lookup_keys("room/5"), for_room);
  const std::array<std::string, 4> for_slash_path{"/x", "/x.html", "/x/index.html", "/index.html"};
  EXPECT_EQ(lookup_keys("/x"), for_slash_path);
}

TEST(Utf8Lossy, ReplacesEachBrokenSequenceWithOneReplacementCharacter) {
  const std::pair<std::string, std::string> cases[] = {
      {"plain ascii", "plain ascii"},
      {"\xE6\x88\xBF \xF0\x9F\x98\x80", "\xE6\x88\xBF \xF0\x9F\x98\x80"},  // 房 😀 stay as they are
      {"a\x80z", "a\uFFFDz"},                                              // lone continuation byte
      {"a\xE6\x88", "a\uFFFD"},                                            // truncated at the end
      {"\xF0\x9F\x98"
       "A",
       "\uFFFD"
       "A"},                                             // truncated before ASCII
      {"\xC0\xAF", "\uFFFD\uFFFD"},                      // overlong "/"
      {"\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},            // UTF-16 surrogate
      {"\xF4\x90\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD"},  // beyond U+10FFFF
      {std::string("nul\0ok", 6), std::string("nul\0ok", 6)},
  };
  for (const auto& [input, expected] : cases) EXPECT_EQ(utf8_lossy(input), expected) << input;
}

}  // namespace
}  // namespace orvane::assets
