/*
 * Sets up, at app build time, the service-side map that ties widget ids to UI entities; it starts
 * with no entries.
 */
#pragma once

#include "app_framework/app/plugin.hpp"
#include "tarven_utils/type_name.hpp"

namespace tarven_render::widget {

/// Gives the service an empty `WidgetEntityMap`.
class RenderWidgetPlugin final : public app_framework::app::Plugin {
public:
  void build(app_framework::app::App& app) override;
};

}  // namespace tarven_render::widget

TARVEN_TYPE_NAME(tarven_render::widget::RenderWidgetPlugin, "tarven_render::widget::RenderWidgetPlugin");
