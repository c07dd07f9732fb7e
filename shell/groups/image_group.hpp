// The command groups "image" and "resources": images that a page holds by number in its web
// view's resource table, and freeing what it holds.
//
//   image|new {rgba: [byte], width, height} → rid        image|from_bytes {bytes: [byte]} → rid
//     (from_bytes also takes the encoded image as the raw request body)
//   image|from_path {path} → rid                          image|rgba {rid} → raw RGBA bytes
//   image|size {rid} → {width, height}                    resources|close {rid} → null
// PNG, JPEG and ICO images are read.
#pragma once

#include <functional>
#include <memory>

#include "bridge/command_group.hpp"
#include "shell/groups/resource_table.hpp"
#include "shell/groups/rgba_image.hpp"

namespace orvane::shell::groups {

class ImageGroup final : public bridge::CommandGroup {
 public:
  // `on_added` runs after the caller's web view received a resource (on the worker); the
  // platform layer uses it to learn when that web view's document goes away.
  using OnAdded = std::function<void(const bridge::CallContext& caller)>;

  ImageGroup(std::shared_ptr<ResourceTable> table, ImageDecoder decoder, OnAdded on_added);

  std::string_view name() const override { return "image"; }
  bool handle(const bridge::Command& command, bridge::Answer answer) override;

 private:
  Result<bridge::Json> run(const bridge::Command& command);
  Result<std::shared_ptr<RgbaImage>> find(const bridge::Command& command) const;
  Result<bridge::Json> add(const bridge::Command& command, Result<RgbaImage> image);
  Result<RgbaImage> decode(std::span<const std::uint8_t> bytes) const;

  std::shared_ptr<ResourceTable> table_;
  ImageDecoder decoder_;
  OnAdded on_added_;
};

class ResourcesGroup final : public bridge::CommandGroup {
 public:
  explicit ResourcesGroup(std::shared_ptr<ResourceTable> table) : table_(std::move(table)) {}

  std::string_view name() const override { return "resources"; }
  bool handle(const bridge::Command& command, bridge::Answer answer) override;

 private:
  std::shared_ptr<ResourceTable> table_;
};

// "resource id <rid> not found": what a page gets for a number it does not hold.
std::string unknown_resource_text(std::uint64_t rid);

}  // namespace orvane::shell::groups
