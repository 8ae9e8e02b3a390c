#pragma once

// The six cube faces of the capture, in capture order, and the camera pose of each.
// The scene's up axis is +Z; a face camera looks along its forward vector with its up
// vector, its right vector is forward × up.

#include <array>
#include <cstdint>
#include <string_view>

#include <Eigen/Core>

#include "app_framework/transform/transform.hpp"

namespace tarvenapp::gs_ibl_baker::imp {

enum class FaceIndex : std::uint8_t {
  PositiveX = 0,
  NegativeX = 1,
  PositiveY = 2,
  NegativeY = 3,
  PositiveZ = 4,
  NegativeZ = 5,
};

struct FaceSpec {
  FaceIndex index;
  std::string_view name;  ///< file stem, "pos_x" …
  Eigen::Vector3f forward;
  Eigen::Vector3f up;

  Eigen::Vector3f right() const { return forward.cross(up); }
};

/// The face table in capture order.
const std::array<FaceSpec, 6>& face_table();

/// "PositiveX" … "NegativeZ".
std::string_view display_name(FaceIndex face);

/// Translation `centre`, the rotation that turns the camera's local −Z onto the face's
/// forward vector and its local +Y onto the up vector, scale 1.
app_framework::transform::Transform compute_transform(FaceIndex face, const Eigen::Vector3f& centre);

}  // namespace tarvenapp::gs_ibl_baker::imp
