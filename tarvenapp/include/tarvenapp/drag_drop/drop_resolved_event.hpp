#pragma once

// What a drop of a file or folder onto the window came to, for the file explorer.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "tarven_utils/type_name.hpp"

namespace tarvenapp::drag_drop {

/// The dropped path and what it holds for the explorer: a folder (files 0, dirs 1) or a
/// file that is no scene (files 1, dirs 0).
struct TreeDelta {
  std::filesystem::path root;
  std::uint64_t files = 0;
  std::uint64_t dirs = 0;
};

/// A resolved drop (message).
struct DropResolvedEvent {
  std::optional<TreeDelta> tree_delta;
  /// The scheme of the dropped item.
  std::string mount = "file://";
};

}  // namespace tarvenapp::drag_drop

TARVEN_TYPE_NAME(tarvenapp::drag_drop::DropResolvedEvent, "tarvenapp::drag_drop::DropResolvedEvent");
