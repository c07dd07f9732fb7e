/*
 * Keeps resources per web view label, each set tagged with the page id of the document that added
 * it. find and close answer only when the caller's page id matches, and add replaces a web view's
 * whole set when that id changes. Ids come from one counter shared by all web views. Each method
 * that removes entries moves them into a local declared before the lock guard, so their
 * destructors run after the mutex is released.
 */
#include "shell/groups/resource_table.hpp"

namespace orvane::shell::groups {

ResourceTable::Id ResourceTable::add(const bridge::CallContext& caller, std::shared_ptr<Resource> resource) {
  std::map<Id, std::shared_ptr<Resource>> stale;  // freed after the unlock
  std::lock_guard guard(lock_);
  // The first add for a label creates its entry with page id 0.
  auto& page = views_[caller.webview_label];
  if (page.page_id != caller.page_id) {
    stale.swap(page.entries);
    page.page_id = caller.page_id;
  }
  const Id id = next_id_++;
  page.entries.emplace(id, std::move(resource));
  return id;
}

std::shared_ptr<Resource> ResourceTable::find(const bridge::CallContext& caller, Id id) const {
  std::lock_guard guard(lock_);
  auto view = views_.find(caller.webview_label);
  if (view == views_.end() || view->second.page_id != caller.page_id) return nullptr;
  auto entry = view->second.entries.find(id);
  return entry == view->second.entries.end() ? nullptr : entry->second;
}

bool ResourceTable::close(const bridge::CallContext& caller, Id id) {
  std::shared_ptr<Resource> closing;
  std::lock_guard guard(lock_);
  auto view = views_.find(caller.webview_label);
  if (view == views_.end() || view->second.page_id != caller.page_id) return false;
  auto entry = view->second.entries.find(id);
  if (entry == view->second.entries.end()) return false;
  closing = std::move(entry->second);
  view->second.entries.erase(entry);
  return true;
}

void ResourceTable::drop_web_view(const std::string& webview_label) {
  PageResources dropped;
  std::lock_guard guard(lock_);
  auto view = views_.find(webview_label);
  if (view == views_.end()) return;
  dropped = std::move(view->second);
  views_.erase(view);
}

std::size_t ResourceTable::size() const {
  std::lock_guard guard(lock_);
  std::size_t total = 0;
  for (const auto& [label, page] : views_) total += page.entries.size();
  return total;
}

}  // namespace orvane::shell::groups
