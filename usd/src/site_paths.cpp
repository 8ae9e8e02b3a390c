/*
 * Stores site paths as chains of entries; an id is a position in `entries_`, so entries are only
 * appended.
 */
#include "site_paths.hpp"

#include <algorithm>

namespace usd {

SitePaths::Id SitePaths::add(std::string_view path) {
  entries_.push_back({kWhole, std::string(path)});
  return static_cast<Id>(entries_.size() - 1);
}

SitePaths::Id SitePaths::add_child_prim(Id parent, std::string_view name) {
  // This reference must not be used after an append, which may move the entries.
  const Entry& entry = entries_[parent];
  // The pseudo-root's children are "/Name"; a child after a variant selection adds no '/'.
  if (entry.parent == kWhole && entry.text == "/") return add("/" + std::string(name));
  std::string text = entry.text.ends_with('}') ? std::string(name) : "/" + std::string(name);
  entries_.push_back({parent, std::move(text)});
  return static_cast<Id>(entries_.size() - 1);
}

std::string SitePaths::text(Id id) const {
  std::size_t length = 0;
  // The walk runs from child to parent, so the length is summed first and the text filled from the
  // end: for "/A" then "/B", "/B" goes to offset 2 and "/A" to 0.
  for (Id at = id; at != kWhole; at = entries_[at].parent) length += entries_[at].text.size();
  std::string out(length, '\0');
  std::size_t end = length;
  for (Id at = id; at != kWhole; at = entries_[at].parent) {
    const std::string& text = entries_[at].text;
    end -= text.size();
    std::copy(text.begin(), text.end(), out.begin() + static_cast<std::ptrdiff_t>(end));
  }
  return out;
}

}  // namespace usd
