#pragma once

// PointCloudRenderPlugin: PointCloudCorePlugin (extraction of every cloud and its
// transform, GPU buffers in PrepareResources) then DefaultPointCloudRenderPlugin (the
// pipeline, queueing after the PBR queue into the transparent phase of each 3-D view
// that sees the cloud, sorted by the cloud's origin, and the draw "draw_point_cloud":
// one instanced draw of the quad per cloud). Needs the PBR plug-in first.

#include "app_framework/app/app.hpp"
#include "app_framework/app/plugin_group.hpp"
#include "tarven_utils/type_name.hpp"

namespace point_render {

class PointCloudCorePlugin final : public app_framework::app::Plugin {
public:
  void build(app_framework::app::App& app) override;
};

class DefaultPointCloudRenderPlugin final : public app_framework::app::Plugin {
public:
  void build(app_framework::app::App& app) override;
};

class PointCloudRenderPlugin final : public app_framework::app::PluginGroup {
public:
  app_framework::app::PluginGroupBuilder build() const override;
};

}  // namespace point_render

TARVEN_TYPE_NAME(point_render::PointCloudCorePlugin, "point_render::PointCloudCorePlugin");
TARVEN_TYPE_NAME(point_render::DefaultPointCloudRenderPlugin, "point_render::DefaultPointCloudRenderPlugin");
TARVEN_TYPE_NAME(point_render::PointCloudRenderPlugin, "point_render::PointCloudRenderPlugin");
