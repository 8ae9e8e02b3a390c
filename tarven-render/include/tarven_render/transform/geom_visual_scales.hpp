#pragma once

// Geometry sizes of a frame onto the scales of the spawned scenes' geometry visuals.

#include <array>
#include <vector>

#include <Eigen/Core>

#include "app_framework/ecs/world.hpp"
#include "tarven_render/command/sync_command.hpp"
#include "tarven_render/transform/pending_sync_data.hpp"
#include "velkora_scene_descriptor/multibody/geom.hpp"

namespace tarven_render::transform {

/// The scale that turns a visual made at base size b into size s, per factor s/b (1
/// where b is not above zero):
///   sphere              (s.x/b.x, s.x/b.x, s.x/b.x)
///   capsule, cylinder   (s.x/b.x, s.y/b.y, s.x/b.x)  radius, half height along the
///                                                    visual's own y axis
///   box, ellipsoid      (s.x/b.x, s.y/b.y, s.z/b.z)
///   other kinds         (1, 1, 1)
Eigen::Vector3f geom_visual_scale(velkora_scene_descriptor::multibody::geom::ShapeType shape,
                                  const std::array<float, 3>& size, const std::array<float, 3>& base);

class UpdateGeomVisualScales final : public command::SyncCommand {
public:
  explicit UpdateGeomVisualScales(std::vector<WorldGeomSizes> geom_sizes) : geom_sizes(std::move(geom_sizes)) {}
  /// Pairs the scenes in spawn order with the entries. Sizes: the first geometry
  /// visuals (as many as sizes, model geometries and visuals all have) are scaled
  /// from the model's base sizes; no sizes: every geometry visual gets (1, 1, 1).
  /// Only the scale changes. Faults with "geom visual scale system params should be
  /// valid" without the simulator and "Model not set" without its model.
  void apply(app_framework::ecs::World& world) && override;

  std::vector<WorldGeomSizes> geom_sizes;
};

}  // namespace tarven_render::transform
