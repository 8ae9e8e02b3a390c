/*
 * Converts authored USD mass properties into an inertia record. Each property is taken over
 * separately, and one that is absent or fails its check leaves the default of a fresh Inertia.
 */
#include "usd2vsd_rs/schema/usd_physics.hpp"

#include <cmath>
#include <limits>

namespace usd2vsd_rs::schema {
namespace {

bool usable(float value) { return std::isfinite(value) && value > 0.0f; }

Eigen::Vector3f to_float(const std::array<double, 3>& v) { return Eigen::Vector3d(v[0], v[1], v[2]).cast<float>(); }

/// The principal axes (w, x, y, z) normalised; the identity when their length is not
/// finite or at most the float epsilon.
Eigen::Quaternionf principal_orientation(const std::optional<std::array<double, 4>>& axes) {
  if (!axes) return Eigen::Quaternionf::Identity();
  Eigen::Quaternionf q(static_cast<float>((*axes)[0]), static_cast<float>((*axes)[1]),
                       static_cast<float>((*axes)[2]), static_cast<float>((*axes)[3]));
  float length = q.norm();
  if (!std::isfinite(length) || length <= std::numeric_limits<float>::epsilon()) return Eigen::Quaternionf::Identity();
  // coeffs() is stored as x, y, z, w, the order this constructor expects, unlike the w-first
  // constructor above.
  return Eigen::Quaternionf(q.coeffs() / length);
}

}  // namespace

velkora_scene_descriptor::physics::Inertia link_inertia(const std::optional<velkora_usd_scene::UsdPhysicsMass>& mass) {
  velkora_scene_descriptor::physics::Inertia inertia;
  if (!mass) return inertia;
  if (mass->mass) {
    float value = static_cast<float>(*mass->mass);
    // Tested after narrowing to float: a mass of 1e-60 has become 0 by now and leaves the default.
    if (usable(value)) inertia.mass = value;
  }
  if (mass->center_of_mass) inertia.pos = to_float(*mass->center_of_mass);
  if (mass->diagonal_inertia) {
    Eigen::Vector3f diagonal = to_float(*mass->diagonal_inertia);
    // One bad component drops the whole diagonal and the orientation with it, since the principal
    // axes only have meaning together with their moments.
    if (usable(diagonal.x()) && usable(diagonal.y()) && usable(diagonal.z())) {
      inertia.diag_inertia = diagonal;
      inertia.orientation = principal_orientation(mass->principal_axes);
    }
  }
  return inertia;
}

}  // namespace usd2vsd_rs::schema
