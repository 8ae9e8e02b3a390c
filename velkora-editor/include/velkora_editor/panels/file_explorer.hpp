#pragma once

// A file browser's model and drawing: a root directory, its tree listed one level at a
// time as rows are opened, the selected file and the extensions shown. Directories
// come first, then files, each group in byte order of the name; names starting with
// "." are hidden, and with filters a file shows only when its extension is one of them
// (case-sensitive).

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_set>
#include <vector>

#include "app_framework/app/plugin.hpp"
#include "tarven_utils/type_name.hpp"

namespace velkora_editor::panels {

using Extensions = std::unordered_set<std::string>;

struct FileTree {
  /// The root keeps the path it was built with; every child holds an absolute path.
  std::filesystem::path path;
  /// Absent until the directory is listed (and for files).
  std::optional<std::vector<FileTree>> children;

  /// A node for `path`, expanded.
  static std::expected<FileTree, std::error_code> make(std::filesystem::path path, const Extensions& extensions);
  /// Lists the directory one level deep, unless listed already or not a directory
  /// (symbolic links followed). Unreadable entries are skipped.
  std::expected<void, std::error_code> expand(const Extensions& extensions);
};

struct FileExplorer {
  std::filesystem::path root = ".";
  FileTree tree{".", std::nullopt};
  std::optional<std::filesystem::path> selected;
  /// Extensions without the dot; empty shows every file.
  Extensions extensions;
  bool needs_refresh = true;

  /// Adds `extension` as it is (no dot stripped, no case folded); the tree is not rebuilt.
  void add_extension_filter(std::string extension) { extensions.insert(std::move(extension)); }
  /// Rebuilds the tree from `root`, every subdirectory collapsed; on failure the tree
  /// and needs_refresh stay as they were.
  std::expected<void, std::error_code> refresh();
};

struct FileExplorerPanel {
  /// A button-style row as wide as the available width and as high as the frame
  /// height, in the selected look when `selected`; whether it was clicked (ImGui's last
  /// item is the row).
  static bool selectable_row(bool selected, std::string_view label);
  /// Draws `node` and its listed children as indented rows. A click on a directory
  /// opens or closes it (closing forgets its listing); a double click on a directory or
  /// a click on a file returns its path, and the rows after it wait for the next frame.
  static std::optional<std::filesystem::path> show_file_tree(FileTree& node,
                                                             const std::optional<std::filesystem::path>& selected,
                                                             const Extensions& extensions);
};

/// Inserts FileExplorer unless the app has one.
class FileExplorerPlugin final : public app_framework::app::Plugin {
 public:
  void build(app_framework::app::App& app) override;
};

}  // namespace velkora_editor::panels

TARVEN_TYPE_NAME(velkora_editor::panels::FileExplorer, "velkora_editor::panels::FileExplorer");
TARVEN_TYPE_NAME(velkora_editor::panels::FileExplorerPlugin, "velkora_editor::panels::FileExplorerPlugin");
