/*
 * Puts into the world the two resources that the image commands rely on: the id map and the index
 * of materials by texture.
 */
#include "tarven_render/asset/render_asset_plugin.hpp"

#include "app_framework/app/app.hpp"
#include "render_toolkit/scene/dynamic_texture_material_index.hpp"
#include "tarven_render/asset/id_asset_map.hpp"

namespace tarven_render::asset {

void RenderAssetPlugin::build(app_framework::app::App& app) {
  app.world().insert_resource(IdAssetMap{});
  app.world().init_resource<render_toolkit::scene::DynamicTextureMaterialIndex>();
}

}  // namespace tarven_render::asset
