// The URL a window loads first and the origin text its asset answers carry.
#include <gtest/gtest.h>

#include "assets/app_origin.hpp"

namespace orvane::assets {
namespace {

TEST(AppOrigin, FirstUrlIsTheBareBaseForIndexAndAJoinedUrlOtherwise) {
  const std::pair<const char*, const char*> cases[] = {
      {"index.html", "orvane://localhost"},
      {"about.html", "orvane://localhost/about.html"},
      {"rooms/list.html?x=1#top", "orvane://localhost/rooms/list.html?x=1#top"},
      {"/index.html", "orvane://localhost/index.html"},
      {"a/../b/./c.html", "orvane://localhost/b/c.html"},
      {"../../up.html", "orvane://localhost/up.html"},
      {"https://chat.example/room", "https://chat.example/room"},
      {"//other/x", "orvane://other/x"},
  };
  for (const auto& [path, url] : cases) EXPECT_EQ(first_url(path), url) << path;
}

TEST(AppOrigin, JoinsAgainstABaseWithAPath) {
  EXPECT_EQ(join_url("http://a/b/c/d;p?q", "../g"), "http://a/b/g");
  EXPECT_EQ(join_url("http://a/b/c/d;p?q", "?y"), "http://a/b/c/d;p?y");
  EXPECT_EQ(join_url("http://a/b/c/d;p?q", "g/./h/.."), "http://a/b/c/g/");
}

TEST(AppOrigin, WebViewOriginFollowsTheFirstUrl) {
  const std::pair<const char*, const char*> cases[] = {
      {"orvane://localhost", "orvane://localhost"},
      {"orvane://localhost/index.html?x#y", "orvane://localhost"},
      {"http://127.0.0.1:8080/room", "http://127.0.0.1:8080"},
      {"https://Chat.Example/room", "https://chat.example"},
      {"http://chat.example:80/", "http://chat.example"},
      {"https://user:secret@chat.example:8443", "https://chat.example:8443"},
      {"http://[::1]:9000/x", "http://[::1]:9000"},
      {"data:text/html,<p>hi</p>", "null"},
      {"DATA://looks-like-a-host/", "null"},
      {"about:blank", "null"},
      {"file:///tmp/page.html", "null"},
      {"no scheme at all", "null"},
  };
  for (const auto& [url, origin] : cases) EXPECT_EQ(web_view_origin(url), origin) << url;
}

}  // namespace
}  // namespace orvane::assets
