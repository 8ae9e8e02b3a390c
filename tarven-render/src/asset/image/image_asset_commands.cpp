/*
 * Carries the creation, update and removal of client images over to the service's render images.
 * IdAssetMap links the two sides: creation records a render handle under the client's id, update
 * looks it up, and removal drops the entry. An update that cannot go through logs a warning and
 * leaves the old texture in place.
 */
#include "tarven_render/asset/image/image_asset_commands.hpp"

#include "app_framework/asset/assets.hpp"
#include "app_framework/pbr/standard_material.hpp"
#include "render_toolkit/scene/dynamic_texture_material_index.hpp"
#include "tarven_log/log.hpp"
#include "tarven_render/asset/id_asset_map.hpp"
#include "tarven_render/asset/image/render_image.hpp"

namespace tarven_render::asset {

namespace af = app_framework;

namespace {

constexpr std::string_view kTarget = "tarven_render::asset";

/// Marks every standard material sampling `texture` modified, so that its bind group
/// is prepared again with the new texture.
void touch_materials(af::ecs::World& world, const std::string& texture) {
  const auto* index = world.get_resource<render_toolkit::scene::DynamicTextureMaterialIndex>();
  // No index, or a texture that no material is listed under, leaves nothing to touch.
  if (!index) return;
  const auto found = index->materials.find(texture);
  if (found == index->materials.end()) return;
  auto& materials = world.resource<af::asset::Assets<af::pbr::StandardMaterial>>();
  // The mutable access is what marks the material; the result is not needed.
  for (const auto& material : found->second) (void)materials.get_mut(material);
}

}  // namespace

void CreateAsset<image::Image>::apply(af::ecs::World& world) && {
  auto& images = world.resource<af::asset::Assets<af::image::Image>>();
  af::asset::Handle<af::image::Image> handle = images.add(image::to_render_image(image_));
  world.resource<IdAssetMap>().insert(id_, std::move(handle));
}

void UpdateAsset<image::Image>::apply(af::ecs::World& world) && {
  const IdAssetMap::Entry* entry = world.resource<IdAssetMap>().find(id_);
  if (!entry) {
    TARVEN_LOG_WARN(kTarget, "UpdateAsset<Image>: no handle found for image id {}, skipping update", id_.debug());
    return;
  }
  auto& images = world.resource<af::asset::Assets<af::image::Image>>();
  if (!images.contains(entry->image.id())) {
    TARVEN_LOG_WARN(kTarget, "UpdateAsset<Image>: no render image found for image id {}, skipping update",
                    id_.debug());
    return;
  }
  // An image without pixels converts to a default render image, which would overwrite the current
  // texture, so the update stops first. Creation has no such check and maps the id to that default
  // image.
  if (!image_.pixels) {
    TARVEN_LOG_WARN(kTarget, "UpdateAsset<Image>: no data provided for image id {}, skipping update", id_.debug());
    return;
  }
  // Rewritten in place: the handle stays, and the modification makes the renderer
  // upload the texture again.
  *images.get_mut(entry->image.id()) = image::to_render_image(image_);
  // Only entries that carry a dynamic texture name have materials to look up in the index.
  if (entry->dynamic_texture) touch_materials(world, *entry->dynamic_texture);
}

void RemoveAsset<image::Image>::apply(af::ecs::World& world) && {
  if (!world.resource<IdAssetMap>().remove(id_))
    TARVEN_LOG_WARN(kTarget, "Try to remove a asset with invalid id {}", id_.debug());
}

}  // namespace tarven_render::asset
