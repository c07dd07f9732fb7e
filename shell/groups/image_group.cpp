#include "shell/groups/image_group.hpp"

#include <limits>

#include "shell/groups/command_arguments.hpp"

namespace orvane::shell::groups {

namespace {

constexpr std::uint64_t max_rid = std::numeric_limits<ResourceTable::Id>::max();

}  // namespace

std::string unknown_resource_text(std::uint64_t rid) { return "resource id " + std::to_string(rid) + " not found"; }

ImageGroup::ImageGroup(std::shared_ptr<ResourceTable> table, ImageDecoder decoder, OnAdded on_added)
    : table_(std::move(table)), decoder_(std::move(decoder)), on_added_(std::move(on_added)) {}

Result<RgbaImage> ImageGroup::decode(std::span<const std::uint8_t> bytes) const {
  if (!sniff_image_format(bytes)) return make_error("unsupported image format: PNG, JPEG and ICO images are read");
  return decoder_.decode(bytes);
}

Result<bridge::Json> ImageGroup::add(const bridge::Command& command, Result<RgbaImage> image) {
  if (!image) return image.error();
  const auto id = table_->add(command.caller, std::make_shared<RgbaImage>(std::move(image).value()));
  if (on_added_) on_added_(command.caller);
  return bridge::Json(id);
}

bool ImageGroup::handle(const bridge::Command& command, bridge::Answer answer) {
  const CommandArguments arguments(command);
  const std::string& word = command.word;
  Result<bridge::Json> result = make_error("");

  if (word == "new") {
    auto rgba = arguments.bytes("rgba");
    auto width = arguments.count("width", max_image_side);
    auto height = arguments.count("height", max_image_side);
    if (!rgba) result = rgba.error();
    else if (!width) result = width.error();
    else if (!height) result = height.error();
    else result = add(command, make_rgba_image(std::move(rgba).value(), width.value(), height.value()));
  } else if (word == "from_bytes") {
    if (const auto* raw = arguments.raw_bytes()) {
      result = add(command, decode(*raw));
    } else if (auto bytes = arguments.bytes("bytes"); !bytes) {
      result = bytes.error();
    } else {
      result = add(command, decode(bytes.value()));
    }
  } else if (word == "from_path") {
    auto path = arguments.text("path");
    if (!path) {
      result = path.error();
    } else if (auto contents = decoder_.read_file(path.value()); !contents) {
      result = contents.error();
    } else {
      result = add(command, decode(contents.value()));
    }
  } else if (word == "rgba" || word == "size") {
    auto rid = arguments.count("rid", max_rid);
    if (!rid) {
      result = rid.error();
    } else if (auto image = table_->find_as<RgbaImage>(command.caller, static_cast<ResourceTable::Id>(rid.value()));
               !image) {
      result = make_error(unknown_resource_text(rid.value()));
    } else if (word == "rgba") {
      answer.resolve_bytes(image->rgba);
      return true;
    } else {
      result = bridge::Json{{"width", image->width}, {"height", image->height}};
    }
  } else {
    return false;
  }

  if (result) {
    answer.resolve(std::move(result).value());
  } else {
    answer.reject(result.error().message);
  }
  return true;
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
