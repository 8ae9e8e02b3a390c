#pragma once

// Files and folders dropped onto the window from the desktop: a scene file (extension
// "xml", "usd", "urdf", "URDF", "usda", "usdc", "json" or "vsdb", compared exactly) is
// loaded and spawned with the default loading settings, a folder becomes the root of the
// editor's file explorer, and any other file is reported and shown in the explorer.

#include "app_framework/app/plugin.hpp"
#include "tarven_utils/type_name.hpp"

namespace tarvenapp::drag_drop::native {

/// Registers `DropResolvedEvent`, inserts the editor's file explorer unless there, and
/// adds to Update `handle_native_drop`, then `update_file_explorer` and
/// `log_drop_resolved_event` after it.
class NativeDragDropPlugin final : public app_framework::app::Plugin {
public:
  void build(app_framework::app::App& app) override;
};

}  // namespace tarvenapp::drag_drop::native

TARVEN_TYPE_NAME(tarvenapp::drag_drop::native::NativeDragDropPlugin, "tarvenapp::drag_drop::native::NativeDragDropPlugin");
