/*
 * Spawns a render entity for each splat of a compiled model in one world, using cloud handles that
 * were created beforehand. A splat is matched to its cloud by asset name, placed by its own pose
 * and attached to its link or to the root. The new entities are returned to the caller.
 */
#include "tarvenapp/gsrender/spawn_gaussian_splats.hpp"

#include <fmt/format.h>

#include "app_framework/gsplat/cloud_settings.hpp"
#include "app_framework/transform/hierarchy.hpp"
#include "app_framework/transform/name.hpp"
#include "app_framework/transform/transform.hpp"
#include "app_framework/transform/visibility.hpp"
#include "render_toolkit/render_layers_utils/render_layers_utils.hpp"
#include "render_toolkit/spawn/camera/camera.hpp"
#include "tarven_log/log.hpp"

namespace tarvenapp::gsrender {

namespace af = app_framework;

namespace {

constexpr const char* kTarget = "tarvenapp::gsrender";

}  // namespace

std::vector<af::ecs::Entity> spawn_gaussian_splats(
    af::ecs::Commands& commands, const tarvensim::plugins::gaussian_splat::model::GaussianSplatModel& model,
    const GaussianSplatRenderAssets& assets, const SplatParents& parents, std::size_t world_index) {
  // Can end up shorter than model.splats, as splats without a handle are skipped, so its indices
  // need not match the model's.
  std::vector<af::ecs::Entity> spawned;
  for (const auto& entry : model.splats) {
    const auto& splat = entry.splat;
    const auto handle = assets.find(splat.asset);
    // A missing handle costs only this splat: the error is logged and the rest still spawn.
    if (handle == assets.end()) {
      TARVEN_LOG_ERROR(kTarget, "Gaussian splat asset '{}' was compiled but has no render handle.", splat.asset);
      continue;
    }
    // The other settings keep their defaults: one class, a still frame at time 0 of
    // [0, 1], colour of 3-D Gaussians in sRGB, all drawn, 32-bit radix sort, an
    // opacity-adaptive radius and no bounding box.
    af::gsplat::CloudSettings settings;
    settings.global_opacity = splat.opacity;
    // Two scales apply: splat_scale goes into the cloud settings, while scale below is part of the
    // entity's pose.
    settings.global_scale = splat.splat_scale;
    af::transform::Transform pose;
    pose.translation = splat.position;
    pose.rotation = splat.orientation;
    pose.scale = splat.scale;
    // The pose is relative to this parent, so a splat on a link moves with the link.
    const af::ecs::Entity parent = entry.link ? parents.links.at(*entry.link) : parents.root;
    // world_index is used twice: together with the group it selects the render layers, and as
    // WorldId it tags the entity. A splat with no name is called after its asset, for instance
    // "Gaussian Splat garden".
    spawned.push_back(
        commands
            .spawn(af::gsplat::GaussianCloudHandle{handle->second}, settings, pose, af::transform::Visibility{},
                   render_toolkit::render_layers_utils::render_layers_for_mesh(world_index, splat.group),
                   af::transform::ChildOf{parent},
                   render_toolkit::spawn::camera::WorldId{static_cast<std::uint32_t>(world_index)},
                   af::transform::Name{splat.name.value_or(fmt::format("Gaussian Splat {}", splat.asset))})
            .id());
  }
  return spawned;
}

}  // namespace tarvenapp::gsrender
