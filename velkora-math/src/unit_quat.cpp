#include "velkora_math/unit_quat.hpp"

#include <array>
#include <cmath>

namespace velkora_math {

namespace {

/// (x, y, z, w), written out so each component is the textbook sum of products.
struct Quat {
  float x, y, z, w;
};

/// Hamilton product a ⊗ b.
Quat hamilton(const Quat& a, const Quat& b) {
  return {
      a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
      a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
      a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w,
      a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z,
  };
}

/// Rotation by θ about coordinate axis `axis` (0 x, 1 y, 2 z), from sin θ/2 and cos θ/2.
Quat about_axis(int axis, float s, float c) {
  Quat q{0.0f, 0.0f, 0.0f, c};
  (axis == 0 ? q.x : axis == 1 ? q.y : q.z) = s;
  return q;
}

/// The three axes each order names, first to third.
std::array<int, 3> axes_of(EulerOrder order) {
  switch (order) {
    case EulerOrder::ZYX: return {2, 1, 0};
    case EulerOrder::ZXY: return {2, 0, 1};
    case EulerOrder::YXZ: return {1, 0, 2};
    case EulerOrder::YZX: return {1, 2, 0};
    case EulerOrder::XYZ: return {0, 1, 2};
    case EulerOrder::XZY: return {0, 2, 1};
  }
  return {2, 1, 0};
}

}  // namespace

std::string_view display(EulerOrder order) {
  switch (order) {
    case EulerOrder::ZYX: return "ZYX";
    case EulerOrder::ZXY: return "ZXY";
    case EulerOrder::YXZ: return "YXZ";
    case EulerOrder::YZX: return "YZX";
    case EulerOrder::XYZ: return "XYZ";
    case EulerOrder::XZY: return "XZY";
  }
  return "ZYX";
}

Eigen::Quaternionf UnitQuatExt::from_euler(EulerOrder order, float a, float b, float c) {
  const std::array<int, 3> axes = axes_of(order);
  const std::array<float, 3> angles{a, b, c};
  std::array<Quat, 3> parts{};
  for (int i = 0; i < 3; ++i) {
    const float half = angles[i] / 2.0f;
    parts[i] = about_axis(axes[i], std::sin(half), std::cos(half));
  }
  const Quat q = hamilton(hamilton(parts[0], parts[1]), parts[2]);
  const float norm = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
  return Eigen::Quaternionf(q.w / norm, q.x / norm, q.y / norm, q.z / norm);
}

}  // namespace velkora_math
