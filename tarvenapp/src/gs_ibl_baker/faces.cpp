/*
 * Describes the six capture cameras of a cube map: which way each one looks, which way is up for
 * it, and the pose that turns a camera that way at a given centre. The table and the display names
 * are both indexed by the FaceIndex value, so their order must follow the enum.
 */
#include "tarvenapp/gs_ibl_baker/faces.hpp"

#include <Eigen/Geometry>

namespace tarvenapp::gs_ibl_baker::imp {

const std::array<FaceSpec, 6>& face_table() {
  // World Z is up for the four side faces. The two Z faces look along that axis, so they take -Y
  // and +Y instead.
  static const std::array<FaceSpec, 6> table{{
      {FaceIndex::PositiveX, "pos_x", {1, 0, 0}, {0, 0, 1}},
      {FaceIndex::NegativeX, "neg_x", {-1, 0, 0}, {0, 0, 1}},
      {FaceIndex::PositiveY, "pos_y", {0, 1, 0}, {0, 0, 1}},
      {FaceIndex::NegativeY, "neg_y", {0, -1, 0}, {0, 0, 1}},
      {FaceIndex::PositiveZ, "pos_z", {0, 0, 1}, {0, -1, 0}},
      {FaceIndex::NegativeZ, "neg_z", {0, 0, -1}, {0, 1, 0}},
  }};
  return table;
}

std::string_view display_name(FaceIndex face) {
  static constexpr std::array<std::string_view, 6> names{"PositiveX", "NegativeX", "PositiveY",
                                                         "NegativeY", "PositiveZ", "NegativeZ"};
  return names[static_cast<std::size_t>(face)];
}

app_framework::transform::Transform compute_transform(FaceIndex face, const Eigen::Vector3f& centre) {
  const FaceSpec& spec = face_table()[static_cast<std::size_t>(face)];
  // Columns are the images of the local axes: X → right, Y → up, Z → −forward.
  Eigen::Matrix3f basis;
  basis.col(0) = spec.right();
  basis.col(1) = spec.up;
  basis.col(2) = -spec.forward;
  app_framework::transform::Transform transform;
  transform.translation = centre;
  // A quaternion holds only a rotation, so the three columns must be orthonormal and right-handed.
  transform.rotation = Eigen::Quaternionf(basis).normalized();
  return transform;
}

}  // namespace tarvenapp::gs_ibl_baker::imp
