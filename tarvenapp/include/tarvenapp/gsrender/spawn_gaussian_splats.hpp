#pragma once

// The splat entities of one world: one per compiled splat whose cloud has a handle.

#include <cstddef>
#include <vector>

#include "app_framework/ecs/commands.hpp"
#include "app_framework/ecs/entity.hpp"
#include "tarvenapp/gsrender/splat_render_assets.hpp"
#include "tarvensim/plugins/gaussian_splat/model.hpp"

namespace tarvenapp::gsrender {

/// Where a world's splats hang: its link entities (user link order) and its root.
struct SplatParents {
  const std::vector<app_framework::ecs::Entity>& links;
  app_framework::ecs::Entity root;
};

/// Spawns, in the model's splat order, an entity with the cloud's handle, `CloudSettings`
/// carrying the splat's opacity and splat scale, the splat's pose and scale, visibility,
/// `render_layers_for_mesh(world_index, group)`, the parent (its link or the root),
/// `WorldId(world_index)` and the splat's name, else "Gaussian Splat {asset}". A splat
/// whose asset has no handle logs "Gaussian splat asset '{}' was compiled but has no
/// render handle." at error level and is skipped. Returns the spawned entities in order.
std::vector<app_framework::ecs::Entity> spawn_gaussian_splats(
    app_framework::ecs::Commands& commands, const tarvensim::plugins::gaussian_splat::model::GaussianSplatModel& model,
    const GaussianSplatRenderAssets& assets, const SplatParents& parents, std::size_t world_index);

}  // namespace tarvenapp::gsrender
