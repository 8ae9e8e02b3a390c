#pragma once

// The render utilities: the multi-view renderer's back end (the batch renderer, or the
// override pass alone), the system camera's render mode (override_utils.hpp) and, with
// export enabled, the exported buffers with the render-to-main-world sync (export.hpp).
// Without a window plug-in the render world waits for the GPU after every frame, so that
// a sync report arrives in the next main-world frame.

#include "app_framework/app/app.hpp"
#include "app_framework/app/plugin.hpp"
#include "tarven_utils/type_name.hpp"

namespace render_toolkit::render_utils {

class RenderUtilsPlugin final : public app_framework::app::Plugin {
public:
  RenderUtilsPlugin(bool enable_export_, bool enable_batch_render_)
      : enable_export(enable_export_), enable_batch_render(enable_batch_render_) {}

  void build(app_framework::app::App& app) override;
  /// Opens the sync channel and installs its systems; needs the window plug-in, if any,
  /// added before.
  void finish(app_framework::app::App& app) override;

  /// The exported buffers and the sync.
  bool enable_export;
  /// The batch renderer instead of the override pass alone.
  bool enable_batch_render;
};

}  // namespace render_toolkit::render_utils

TARVEN_TYPE_NAME(render_toolkit::render_utils::RenderUtilsPlugin, "render_toolkit::render_utils::RenderUtilsPlugin");
