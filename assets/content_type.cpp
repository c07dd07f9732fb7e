// Content-type sniffing through GIO's shared-mime-info database; the only GIO user in assets/.
#include "assets/content_type.hpp"

#include <memory>
#include <optional>

#include <gio/gio.h>

namespace orvane::assets {
namespace {

constexpr std::string_view html_type = "text/html";

struct GFreeDeleter {
  void operator()(gchar* text) const { g_free(text); }
};
using GText = std::unique_ptr<gchar, GFreeDeleter>;

// GIO answers with a content type; on this platform that is a MIME type, but ask to be sure.
std::optional<std::string> mime_type_of(const GText& content_type) {
  if (!content_type || g_content_type_is_unknown(content_type.get())) return std::nullopt;
  const GText mime(g_content_type_get_mime_type(content_type.get()));
  if (!mime) return std::nullopt;
  return std::string(mime.get());
}

std::optional<std::string> type_from_signature(std::span<const std::uint8_t> body) {
  // With no file name GIO judges by content alone; giving it a name would let a known extension
  // override the bytes, which is the wrong way round here.
  const GText guess(g_content_type_guess(nullptr, body.data(), body.size(), nullptr));
  auto mime = mime_type_of(guess);
  // An empty body has a type of its own ("application/x-zerosize") that says nothing useful.
  if (!mime || *mime == "text/plain" || *mime == "application/x-zerosize") return std::nullopt;
  return mime;
}

std::string type_from_extension(std::string_view request_path) {
  const auto dot = request_path.rfind('.');
  if (dot == std::string_view::npos) return std::string(html_type);
  const std::string_view extension = request_path.substr(dot + 1);
  if (extension.empty() || extension.find('/') != std::string_view::npos) {
    return std::string(html_type);
  }
  const std::string name = "asset." + std::string(extension);
  const GText guess(g_content_type_guess(name.c_str(), nullptr, 0, nullptr));
  return mime_type_of(guess).value_or(std::string(html_type));
}

}  // namespace

std::string content_type_for(std::span<const std::uint8_t> body, std::string_view request_path) {
  if (auto sniffed = type_from_signature(body)) return *std::move(sniffed);
  return type_from_extension(request_path);
}

}  // namespace orvane::assets
