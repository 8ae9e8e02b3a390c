#pragma once

// The editor in one plug-in: the GUI bridge, the style, the window chrome, the
// registries other plug-ins fill while the app is built, the command queue, the play
// state with its update mode, and the two systems: finalize_editor builds the workspace
// once after start-up, main_gui draws the whole editor every frame.

#include "app_framework/app/app.hpp"
#include "app_framework/ecs/world.hpp"
#include "tarven_utils/type_name.hpp"
#include "velkora_editor/editor/editor.hpp"
#include "velkora_editor/style/editor_style_plugin.hpp"
#include "velkora_editor/workspace/viewer_layout.hpp"

namespace velkora_editor::editor {

class VelkoraEditorPlugin final : public app_framework::app::Plugin {
 public:
  explicit VelkoraEditorPlugin(workspace::ViewerLayout layout) : layout(std::move(layout)) {}

  void build(app_framework::app::App& app) override;

  workspace::ViewerLayout layout;
  style::EditorStylePlugin style;
  PlayState play_state = PlayState::Editor;
  bool show_toolbar = true;
  bool debug = false;
};

/// Builds the workspace from the declared layout. Faults "missing EditorGui during
/// finalize", or "every default ViewerLayout ViewIdentity should be registered: …" with
/// the build error's debug text.
void finalize_editor(app_framework::ecs::World& world);

/// Hands the queued commands to the workspace and draws the editor; skips the frame
/// without exactly one primary GUI context or without the GUI's user textures. Faults
/// "missing gui" when the Editor holds none.
void main_gui(app_framework::ecs::World& world);

}  // namespace velkora_editor::editor

TARVEN_TYPE_NAME(velkora_editor::editor::VelkoraEditorPlugin, "velkora_editor::editor::VelkoraEditorPlugin");
