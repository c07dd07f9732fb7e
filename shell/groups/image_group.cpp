/*
 * Implements the image and resources groups over one shared ResourceTable. Image commands build an
 * RGBA image from raw pixels, encoded bytes or a file, store it and answer its new id, or look an
 * id up again for its pixels or size; resources|close removes an id. Every store, lookup and
 * removal passes the command's caller along with the id.
 */
#include "shell/groups/image_group.hpp"

#include <limits>

#include "shell/groups/command_arguments.hpp"

namespace orvane::shell::groups {

namespace {

// Incoming ids are capped at the largest value of the table's id type, so the narrowing casts
// after count cannot wrap.
constexpr std::uint64_t max_rid = std::numeric_limits<ResourceTable::Id>::max();

}  // namespace

std::string unknown_resource_text(std::uint64_t rid) {
  return "resource id " + std::to_string(rid) + " not found";
}

ImageGroup::ImageGroup(std::shared_ptr<ResourceTable> table, ImageDecoder decoder, OnAdded on_added)
    : table_(std::move(table)), decoder_(std::move(decoder)), on_added_(std::move(on_added)) {}

Result<RgbaImage> ImageGroup::decode(std::span<const std::uint8_t> bytes) const {
  // Sniffing here too means unsupported bytes are refused with the same text whichever decoder is
  // plugged in.
  if (!sniff_image_format(bytes)) return make_error(std::string(unsupported_image_text));
  return decoder_.decode(bytes);
}

Result<bridge::Json> ImageGroup::add(const bridge::Command& command, Result<RgbaImage> image) {
  if (!image) return image.error();
  const auto id = table_->add(command.caller, std::make_shared<RgbaImage>(std::move(image).value()));
  // The callback runs only once the image is stored, and only when one was supplied.
  if (on_added_) on_added_(command.caller);
  return bridge::Json(id);
}

bool ImageGroup::handle(const bridge::Command& command, bridge::Answer answer) {
  const std::string& word = command.word;
  // Words outside this group are declined before any argument is read.
  if (word != "new" && word != "from_bytes" && word != "from_path" && word != "rgba" && word != "size")
    return false;

  if (word == "rgba") {
    // The pixels go back as raw bytes, not as a JSON list four times their size.
    auto image = find(command);
    if (image) {
      // rgba answers outside run because it resolves with bytes rather than with JSON.
      answer.resolve_bytes(image.value()->rgba);
    } else {
      answer.reject(image.error().message);
    }
    return true;
  }
  answer.finish(run(command));
  return true;
}

Result<std::shared_ptr<RgbaImage>> ImageGroup::find(const bridge::Command& command) const {
  auto rid = CommandArguments(command).count("rid", max_rid);
  if (!rid) return rid.error();
  auto image = table_->find_as<RgbaImage>(command.caller, static_cast<ResourceTable::Id>(rid.value()));
  // A well-formed id that the table does not return, e.g. one already closed, gives the not-found
  // text rather than an argument error.
  if (!image) return make_error(unknown_resource_text(rid.value()));
  return image;
}

Result<bridge::Json> ImageGroup::run(const bridge::Command& command) {
  const CommandArguments arguments(command);
  const std::string& word = command.word;

  if (word == "new") {
    auto rgba = arguments.bytes("rgba");
    if (!rgba) return rgba.error();
    // Each side is capped at max_image_side before the image is built.
    auto width = arguments.count("width", max_image_side);
    if (!width) return width.error();
    auto height = arguments.count("height", max_image_side);
    if (!height) return height.error();
    return add(command, make_rgba_image(std::move(rgba).value(), width.value(), height.value()));
  }
  if (word == "from_bytes") {
    // A raw request body takes precedence over a bytes argument.
    if (const auto* raw = arguments.raw_bytes()) return add(command, decode(*raw));
    auto bytes = arguments.bytes("bytes");
    if (!bytes) return bytes.error();
    return add(command, decode(bytes.value()));
  }
  if (word == "from_path") {
    auto path = arguments.text("path");
    if (!path) return path.error();
    // The file is read through the decoder's read_file, so a read failure becomes the command's
    // error before any decoding starts.
    auto contents = decoder_.read_file(path.value());
    if (!contents) return contents.error();
    return add(command, decode(contents.value()));
  }
  // Only size can reach this point, because handle filtered the words and answered rgba itself.
  auto image = find(command);  // "size"
  if (!image) return image.error();
  return bridge::Json{{"width", image.value()->width}, {"height", image.value()->height}};
}

bool ResourcesGroup::handle(const bridge::Command& command, bridge::Answer answer) {
  if (command.word != "close") return false;
  const CommandArguments arguments(command);
  auto rid = arguments.count("rid", max_rid);
  if (!rid) {
    answer.reject(rid.error().message);
  } else if (!table_->close(command.caller, static_cast<ResourceTable::Id>(rid.value()))) {
    answer.reject(unknown_resource_text(rid.value()));
  } else {
    answer.resolve(nullptr);
  }
  return true;
}

}  // namespace orvane::shell::groups
