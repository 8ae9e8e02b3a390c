#pragma once

// Unique tab titles. A base title goes to the first view that asks; later views with
// the same base get "Base #n", n counting up from the base's next suffix. Releasing a
// title frees it (the bare base is reused at once), but numbers are not handed out again
// until the counter reaches them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "velkora_editor/view/view_id.hpp"

namespace velkora_editor::workspace {

struct TitleEntry {
  /// The view that holds exactly this title; none once released.
  std::optional<view::ViewId> holder;
  /// The next number to try for a numbered copy of this title as a base.
  std::uint32_t next_suffix = 1;
};

class TitleIndex {
 public:
  /// The unique title for `base`, recorded as held by `view`. When every number up to
  /// 2^32 − 1 is held, "Base #<view id>".
  std::string allocate(std::string_view base, view::ViewId view);
  /// Frees `title` when `view` holds it; otherwise nothing.
  void release(std::string_view title, view::ViewId view);
  /// The entry of `title`, or null. Entries are never removed.
  const TitleEntry* find(std::string_view title) const;
  const std::unordered_map<std::string, TitleEntry>& entries() const { return entries_; }

 private:
  std::unordered_map<std::string, TitleEntry> entries_;
};

}  // namespace velkora_editor::workspace
