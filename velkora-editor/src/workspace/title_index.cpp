/*
 * Hands out display titles so that no two views hold the same one, adding a number where the plain
 * title is taken. Three views asking for "Log" get "Log", "Log #1" and "Log #2".
 */
#include "velkora_editor/workspace/title_index.hpp"

#include <fmt/format.h>

#include <limits>

namespace velkora_editor::workspace {

std::string TitleIndex::allocate(std::string_view base, view::ViewId view) {
  const std::string key(base);
  auto found = entries_.find(key);
  if (found == entries_.end()) {
    entries_.emplace(key, TitleEntry{view, 1});
    return key;
  }
  // A released plain title is given out again before any number is tried.
  if (!found->second.holder) {
    found->second.holder = view;
    return key;
  }
  constexpr std::uint32_t last = std::numeric_limits<std::uint32_t>::max();
  for (std::uint32_t n = found->second.next_suffix;; ++n) {
    std::string candidate = fmt::format("{} #{}", base, n);
    TitleEntry& entry = entries_[candidate];  // a fresh entry: unheld, next suffix 1
    if (!entry.holder) {
      entry.holder = view;
      // Looked up afresh, since inserting the candidate may have invalidated `found`.
      entries_.at(key).next_suffix = n == last ? last : n + 1;
      return candidate;
    }
    // Leaves before the increment would wrap to 0 and loop forever.
    if (n == last) break;
  }
  // Every number is held: the view's own id is free, as ids are never reused.
  std::string fallback = fmt::format("{} #{}", base, view);
  entries_[fallback].holder = view;
  return fallback;
}

void TitleIndex::release(std::string_view title, view::ViewId view) {
  const auto found = entries_.find(std::string(title));
  // Only the current holder can release a title. The entry stays, so its numbering continues.
  if (found != entries_.end() && found->second.holder == view) found->second.holder.reset();
}

const TitleEntry* TitleIndex::find(std::string_view title) const {
  const auto found = entries_.find(std::string(title));
  return found == entries_.end() ? nullptr : &found->second;
}

}  // namespace velkora_editor::workspace
