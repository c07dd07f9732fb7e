/*
 * Provides the gdk-pixbuf ImageDecoder, made of two functions: one decodes encoded bytes into a
 * tightly packed RGBA image with four bytes a pixel, the other reads a whole file into memory.
 * Decoding sniffs the format first, feeds every byte to a loader of exactly that type in one
 * write, closes the loader, then copies the resulting pixbuf out row by row.
 */
#include "shell/groups/gtk.image_decoder.hpp"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstring>

#include "shell/gobject_ptr.hpp"

namespace orvane::shell::groups {

namespace {

Result<RgbaImage> decode(std::span<const std::uint8_t> bytes) {
  const auto format = sniff_image_format(bytes);
  // Bytes of no recognised format are refused before any loader is created.
  if (!format) return make_error(std::string(unsupported_image_text));

  // The loader of exactly the sniffed format, so no other gdk-pixbuf loader ever sees the bytes.
  GError* raw_error = nullptr;
  auto loader = GObjectPtr<GdkPixbufLoader>::adopt(
      gdk_pixbuf_loader_new_with_type(std::string(image_format_name(*format)).c_str(), &raw_error));
  GErrorPtr error(raw_error);
  if (!loader) return make_error(std::string("no image loader: ") + (error ? error->message : "unknown"));

  const bool written = gdk_pixbuf_loader_write(loader.get(), bytes.data(), bytes.size(), &raw_error);
  // The write's error takes the slot, and raw_error is cleared so that close can report into it
  // afresh.
  error.reset(raw_error);
  raw_error = nullptr;
  // close() must run even after a failed write, or the loader complains when it is finalised.
  const bool closed = gdk_pixbuf_loader_close(loader.get(), written ? &raw_error : nullptr);
  if (!error) error.reset(raw_error);
  if (!written || !closed)
    return make_error(std::string("the image could not be decoded: ") + (error ? error->message : "unknown"));

  GdkPixbuf* decoded = gdk_pixbuf_loader_get_pixbuf(loader.get());  // transfer none
  if (!decoded) return make_error("the image could not be decoded");
  // Pixbufs without alpha have three bytes a pixel; the page always gets four.
  auto pixbuf = GObjectPtr<GdkPixbuf>::adopt(gdk_pixbuf_add_alpha(decoded, FALSE, 0, 0, 0));
  if (!pixbuf) return make_error("the image could not be converted to RGBA");

  const int width = gdk_pixbuf_get_width(pixbuf.get());
  const int height = gdk_pixbuf_get_height(pixbuf.get());
  const int stride = gdk_pixbuf_get_rowstride(pixbuf.get());
  const guint8* pixels = gdk_pixbuf_read_pixels(pixbuf.get());
  // Destination rows are packed at width*4 bytes while pixbuf rows sit rowstride bytes apart and
  // may carry padding, so each row is copied separately; e.g. width 3 gives 12 bytes a row even
  // when the stride is 16.
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
  for (int row = 0; row < height; ++row)
    std::memcpy(rgba.data() + static_cast<std::size_t>(row) * width * 4,
                pixels + static_cast<std::size_t>(row) * stride, static_cast<std::size_t>(width) * 4);
  return make_rgba_image(std::move(rgba), static_cast<std::uint64_t>(width),
                         static_cast<std::uint64_t>(height));
}

Result<std::vector<std::uint8_t>> read_file(const std::string& path) {
  gchar* contents = nullptr;
  gsize length = 0;
  GError* raw_error = nullptr;
  if (!g_file_get_contents(path.c_str(), &contents, &length, &raw_error)) {
    GErrorPtr error(raw_error);
    return make_error("cannot read `" + path + "`: " + error->message);
  }
  // Copied into a vector so the GLib buffer can be freed straight away.
  std::vector<std::uint8_t> bytes(contents, contents + length);
  g_free(contents);
  return bytes;
}

}  // namespace

ImageDecoder gdk_pixbuf_image_decoder() { return ImageDecoder{decode, read_file}; }

}  // namespace orvane::shell::groups
