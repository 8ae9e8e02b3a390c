#pragma once

// Read and write access to one named geometry of a world.

#include <array>
#include <cstdint>
#include <optional>

#include "phys_geom/aabb3.hpp"
#include "tarvensim_core/data/instance_state.hpp"
#include "tarvensim_core/model/model.hpp"
#include "tarvensim_core/model/scene/low_phy_scene.hpp"
#include "tarvensim_hl/model/apparent/apparent_model.hpp"
#include "tarvensim_hl/model/pose.hpp"

namespace tarvensim_hl::model::collider {

/// A named geometry of a compiled model. Borrowed.
struct GeometryView {
  const tarvensim_core::model::Model& model;
  const tarvensim_core::model::scene::LowPhyScene& scene;
  const apparent::ApparentModel& apparent;
  const apparent::ApparentGeometry& geom;
  std::uint64_t index;
  std::uint64_t first_collider;
  std::uint64_t collider_count;

  /// World pose: the owner link's pose composed with the local pose, or the local
  /// pose itself for a world-level geometry.
  Pose get_pose(const tarvensim_core::data::InstanceState& state) const;

  /// The box of the geometry in its own frame for the half-sizes `size`; none for an
  /// infinite plane. A mesh or SDF geometry ignores `size` and bounds the meshes of
  /// its mesh source placed by the source's transform and the geometry's mesh scale.
  /// Invalid primitive sizes fault with the shape's assertion text.
  std::optional<phys_geom::aabb3::Aabb3> local_aabb_with_size(const std::array<float, 3>& size) const;

  /// Per-world size of a sphere (radius), capsule or cylinder (radius, half height),
  /// box or ellipsoid (three half-sizes): the checked components must be positive.
  /// Writes all three values and bumps the sizes' version; false (nothing written)
  /// for a failed check or another shape.
  bool set_size_override(tarvensim_core::data::InstanceState& state, const std::array<float, 3>& size) const;

  /// Per-world friction (slide, spin, roll) of the geometry's material entry; every
  /// geometry sharing the entry sees it. Negative or non-finite values change nothing.
  void set_friction_override(tarvensim_core::data::InstanceState& state, const std::array<float, 3>& friction) const;
};

}  // namespace tarvensim_hl::model::collider
