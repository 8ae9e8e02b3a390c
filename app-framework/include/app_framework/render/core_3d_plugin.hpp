#pragma once

// The core pipeline plug-in: the render-world schedule Core3d with its sets in order,
// and the extraction of each 3-D camera's settings (ExtractedCamera3d on its view; the
// view then runs Core3d). The anti-aliasing plug-in holds the per-camera multisampling
// setting: only Msaa::Off renders as asked, a camera asking for more samples logs one
// error and renders with one; with a render sub-app the setting follows each camera into
// the render world (ExtractComponentPlugin<Msaa>), where passes that need one sample check it.

#include "app_framework/app/app.hpp"
#include "tarven_utils/type_name.hpp"

namespace app_framework::render {

class CorePipelinePlugin final : public app::Plugin {
public:
  void build(app::App& app) override;
};

class AntiAliasingPlugin final : public app::Plugin {
public:
  void build(app::App& app) override;
};

}  // namespace app_framework::render

TARVEN_TYPE_NAME(app_framework::render::CorePipelinePlugin, "app_framework::render::CorePipelinePlugin");
TARVEN_TYPE_NAME(app_framework::render::AntiAliasingPlugin, "app_framework::render::AntiAliasingPlugin");
