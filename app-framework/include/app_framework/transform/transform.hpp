#pragma once

// Where an entity is: `Transform` relative to its parent (or the world for a root),
// `GlobalTransform` in the world, computed in PostUpdate by the propagation system as
//   G_child = G_parent · T · R · S
// with T, R, S the child's translation, rotation and scale.

#include <tuple>

#include <Eigen/Geometry>

namespace app_framework::transform {

struct GlobalTransform {
  Eigen::Affine3f affine = Eigen::Affine3f::Identity();

  Eigen::Vector3f translation() const { return affine.translation(); }
  bool operator==(const GlobalTransform& other) const { return affine.matrix() == other.affine.matrix(); }
};

struct Transform {
  using Required = std::tuple<GlobalTransform>;

  Eigen::Vector3f translation = Eigen::Vector3f::Zero();
  Eigen::Quaternionf rotation = Eigen::Quaternionf::Identity();
  Eigen::Vector3f scale = Eigen::Vector3f::Ones();

  static Transform from_xyz(float x, float y, float z) {
    Transform t;
    t.translation = {x, y, z};
    return t;
  }
  /// T · R · S
  Eigen::Affine3f affine() const {
    Eigen::Affine3f out = Eigen::Affine3f::Identity();
    out.translate(translation).rotate(rotation).scale(scale);
    return out;
  }
  bool operator==(const Transform& o) const {
    return translation == o.translation && rotation.coeffs() == o.rotation.coeffs() && scale == o.scale;
  }
};

}  // namespace app_framework::transform
