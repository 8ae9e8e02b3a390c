/*
 * Puts an empty WidgetEntityMap into the world, where the widget commands look up their entities.
 */
#include "tarven_render/widget/render_widget_plugin.hpp"

#include "app_framework/app/app.hpp"
#include "tarven_render/widget/widget_entity_map.hpp"

namespace tarven_render::widget {

void RenderWidgetPlugin::build(app_framework::app::App& app) { app.world().insert_resource(WidgetEntityMap{}); }

}  // namespace tarven_render::widget
