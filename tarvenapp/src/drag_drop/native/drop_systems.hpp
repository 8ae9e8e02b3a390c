#pragma once

// The systems of a native drop: resolving each dropped path, pointing the file explorer
// at what was resolved, and logging the resolution.

#include "app_framework/app/system_param.hpp"
#include "app_framework/ecs/commands.hpp"
#include "app_framework/window/window_messages.hpp"
#include "tarvenapp/drag_drop/drop_resolved_event.hpp"
#include "velkora_editor/panels/file_explorer.hpp"

namespace tarvenapp::drag_drop::native {

/// A folder resolves to itself (dirs 1); a scene file queues `SpawnSceneFromFile` with the
/// default loading settings; any other file is reported as unsupported and resolves to
/// itself (files 1).
void handle_native_drop(app_framework::app::MessageReader<app_framework::window::FileDragAndDrop> drops,
                        app_framework::app::MessageWriter<DropResolvedEvent> resolved,
                        app_framework::ecs::Commands commands);

/// Rebuilds the explorer's tree at each resolved root; a root that cannot be listed is
/// logged and the explorer keeps its tree.
void update_file_explorer(app_framework::app::MessageReader<DropResolvedEvent> resolved,
                          app_framework::app::ResMut<velkora_editor::panels::FileExplorer> explorer);

void log_drop_resolved_event(app_framework::app::MessageReader<DropResolvedEvent> resolved);

}  // namespace tarvenapp::drag_drop::native
