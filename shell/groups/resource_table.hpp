// Objects that pages hold by number ("rid"): one table per web view, owned by the document that
// made them. A document going away (navigation or the web view's end) frees everything it held,
// and a number never reaches a document other than the one that received it.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "bridge/command_group.hpp"

namespace orvane::shell::groups {

// Base of everything a page can hold by number.
class Resource {
 public:
  virtual ~Resource() = default;
};

class ResourceTable {
 public:
  using Id = std::uint32_t;

  // Adds `resource` for the calling document. A document of the same web view that differs from
  // the one holding the table's resources means the old one is gone: its resources go first.
  Id add(const bridge::CallContext& caller, std::shared_ptr<Resource> resource);

  // The caller's resource `id`, or nothing.
  std::shared_ptr<Resource> find(const bridge::CallContext& caller, Id id) const;

  template <typename T>
  std::shared_ptr<T> find_as(const bridge::CallContext& caller, Id id) const {
    return std::dynamic_pointer_cast<T>(find(caller, id));
  }

  // Frees the caller's resource `id`; false when the caller holds no such resource.
  bool close(const bridge::CallContext& caller, Id id);

  // The web view's document changed or the web view ended: frees everything it held.
  void drop_web_view(const std::string& webview_label);

  std::size_t size() const;

 private:
  struct PageResources {
    std::uint64_t page_id = 0;
    std::map<Id, std::shared_ptr<Resource>> entries;
  };

  mutable std::mutex lock_;
  std::map<std::string, PageResources> views_;
  Id next_id_ = 1;
};

}  // namespace orvane::shell::groups
