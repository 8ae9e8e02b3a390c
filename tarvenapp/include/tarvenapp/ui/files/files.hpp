#pragma once

// The "Files" panel: browses the file system with the editor's file explorer and loads a
// clicked file as a scene.

#include <filesystem>
#include <system_error>

#include "velkora_editor/view/view.hpp"

namespace tarvenapp::ui::files {

/// The directory ".." leads to: `directory` made absolute and normalised, without its last
/// component; the root stays the root ("." gives the working directory's parent).
std::filesystem::path parent_directory(const std::filesystem::path& directory, std::error_code& error);

struct Files final : velkora_editor::view::View {
  static constexpr const char* identity = "tarven::files";
  static constexpr const char* default_title = "Files";

  void on_register(app_framework::app::App& app) const override;
  /// ".." goes up a directory; a pending refresh re-reads the directory, logging
  /// "Failed to refresh file list: {}" when that fails; otherwise the tree, where a
  /// clicked file is selected and queued as `SpawnSceneFromFile` and a clicked
  /// directory becomes the current one. "File explorer unavailable" without an explorer.
  void draw(velkora_editor::view::ViewDrawContext& ctx) const override;
};

}  // namespace tarvenapp::ui::files
