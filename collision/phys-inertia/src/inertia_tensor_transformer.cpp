/*
 * Moves a body's tensor and centre between frames and merges bodies that share one.
 */
#include "phys_inertia/inertia_tensor_transformer.hpp"

#include "point_mass_tensor.hpp"

namespace phys_inertia {

void InertiaTensorTransformer::transform(const Pose& pose) {
  const Eigen::Matrix3f r = pose.rotation.toRotationMatrix();
  tensor = r * tensor * r.transpose();
  center_of_mass = r * center_of_mass;
  if (pose.translation == Eigen::Vector3f::Zero()) return;
  const Eigen::Vector3f moved = center_of_mass + pose.translation;
  // Both terms need the rotated centre, so center_of_mass is overwritten last.
  tensor = tensor - mass * point_mass_tensor(center_of_mass) + mass * point_mass_tensor(moved);
  center_of_mass = moved;
}

void InertiaTensorTransformer::add(const InertiaTensorTransformer& other) {
  const float total = mass + other.mass;
  // The mean weighs by the masses before merging, so mass is updated last.
  center_of_mass = (mass * center_of_mass + other.mass * other.center_of_mass) / total;
  tensor = tensor + other.tensor;
  mass = total;
}

}  // namespace phys_inertia
