/*
 * Rescales geom visuals so that a world with its own geom sizes is drawn with them, by the ratio
 * of that size to the model's. Sizes are matched to scenes by spawn order, and within a scene
 * sizes, model geoms and visuals are matched by position.
 */
#include "tarven_render/transform/geom_visual_scales.hpp"

#include <algorithm>

#include "app_framework/transform/transform.hpp"
#include "scene_blocks.hpp"
#include "tarven_utils/fault.hpp"
#include "tarvensim/tarvensim.hpp"
#include "tarvensim_hl/model/scene_tree_viewer.hpp"

namespace tarven_render::transform {

namespace {

using velkora_scene_descriptor::multibody::geom::ShapeType;
namespace af = app_framework;

// A base of zero or less gives 1 instead of a division by zero; size 0.3 over base 0.2 gives 1.5.
float factor(float size, float base) { return base > 0.0f ? size / base : 1.0f; }

void set_scale(af::ecs::World& world, af::ecs::Entity visual, const Eigen::Vector3f& scale) {
  if (auto transform = world.get_mut<af::transform::Transform>(visual)) (*transform)->scale = scale;
}

}  // namespace

Eigen::Vector3f geom_visual_scale(ShapeType shape, const std::array<float, 3>& s, const std::array<float, 3>& b) {
  switch (shape) {
    case ShapeType::Sphere: return Eigen::Vector3f::Constant(factor(s[0], b[0]));
    case ShapeType::Capsule:
    // The first size drives both x and z and the second drives y: sizes 0.2 and 0.5 over bases 0.1
    // and 0.5 give (2, 1, 2).
    case ShapeType::Cylinder: return {factor(s[0], b[0]), factor(s[1], b[1]), factor(s[0], b[0])};
    case ShapeType::Box:
    case ShapeType::Ellipsoid: return {factor(s[0], b[0]), factor(s[1], b[1]), factor(s[2], b[2])};
    default: return Eigen::Vector3f::Ones();
  }
}

void UpdateGeomVisualScales::apply(af::ecs::World& world) && {
  const auto* sim = world.get_resource<tarvensim::TarvenSim>();
  if (!sim) tarven_utils::fault("geom visual scale system params should be valid");
  if (!sim->model) tarven_utils::fault("Model not set");
  const tarvensim_hl::model::SceneTreeViewer viewer(*sim->model);
  const auto& geoms = viewer.apparent().geoms;
  const auto scenes = scenes_in_spawn_order(world);
  // Scenes beyond the shorter list keep their present scale.
  for (std::size_t i = 0; i < std::min(scenes.size(), geom_sizes.size()); ++i) {
    const std::vector<af::ecs::Entity>& visuals = scenes[i]->geometries;
    // An absent entry means the model's own sizes, so any scale set earlier is put back to 1.
    if (!geom_sizes[i]) {
      for (const af::ecs::Entity visual : visuals) set_scale(world, visual, Eigen::Vector3f::Ones());
      continue;
    }
    const std::vector<std::array<float, 3>>& sizes = *geom_sizes[i];
    // The shortest of the three lists sets the bound, so no index runs past an end; visuals beyond
    // it are left as they are.
    const std::size_t count = std::min({sizes.size(), geoms.size(), visuals.size()});
    for (std::size_t k = 0; k < count; ++k) {
      const auto& geometry = geoms[k].geometry;
      set_scale(world, visuals[k], geom_visual_scale(geometry.shape, sizes[k], geometry.size));
    }
  }
}

}  // namespace tarven_render::transform
