#pragma once

// Unit quaternions from Euler angles. Quaternions are stored (x, y, z, w), which is
// also Eigen::Quaternionf's storage order (its four-number constructor takes w first).

#include <cstdint>
#include <string_view>

#include <Eigen/Geometry>

namespace velkora_math {

/// The axis order of `from_euler`: the first named axis takes the first angle.
enum class EulerOrder : std::uint8_t {
  ZYX = 0,
  ZXY = 1,
  YXZ = 2,
  YZX = 3,
  XYZ = 4,
  XZY = 5,
};

/// "ZYX", "ZXY", ...
std::string_view display(EulerOrder order);

struct UnitQuatExt {
  /// q = q_first(a) ⊗ q_second(b) ⊗ q_third(c) (Hamilton products, left to right),
  /// with q_X(θ) = (sin θ/2, 0, 0, cos θ/2) and likewise for Y and Z, then divided by
  /// its norm. That is the intrinsic rotation about the first axis, then the moved
  /// second, then the moved third; ZYX with (yaw, pitch, roll) is Rz·Ry·Rx.
  static Eigen::Quaternionf from_euler(EulerOrder order, float a, float b, float c);
};

}  // namespace velkora_math
