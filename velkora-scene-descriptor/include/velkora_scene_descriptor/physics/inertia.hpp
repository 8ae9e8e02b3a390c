#pragma once

#include <optional>

#include <Eigen/Core>
#include <Eigen/Geometry>

#include "velkora_scene_descriptor/serde/declare.hpp"

namespace velkora_scene_descriptor::physics {

/// Authored inertial properties of a link or a geometry, each part optional; the owner
/// and the model compiler fill the parts left out.
struct Inertia {
  /// Centre of mass in the owner's local frame.
  std::optional<Eigen::Vector3f> pos;
  /// Principal inertia frame (x, y, z, w), taken as read, not normalised.
  std::optional<Eigen::Quaternionf> orientation;
  /// Authored total mass. For a geometry 0 makes it a non-contributor that overrides the
  /// density; for a link absent means the compound mass of its geometries.
  std::optional<float> mass;
  /// Principal moments about `pos`, already mass-weighted (mass·length²).
  std::optional<Eigen::Vector3f> diag_inertia;
};

constexpr auto serde_declaration(std::type_identity<Inertia>) {
  using namespace serde;
  return record<Inertia>("Inertia", field("pos", &Inertia::pos), field("orientation", &Inertia::orientation),
                         field("mass", &Inertia::mass), field("diag_inertia", &Inertia::diag_inertia));
}

}  // namespace velkora_scene_descriptor::physics
