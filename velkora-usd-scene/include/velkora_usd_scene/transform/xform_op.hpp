#pragma once

// One entry of a prim's "xformOpOrder": its operation kind, whether it is inverted, and
// its default value.

#include <array>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include <Eigen/Core>

#include "usd/value.hpp"
#include "velkora_usd_scene/message_error.hpp"
#include "velkora_usd_scene/transform/usd_transform.hpp"

namespace velkora_usd_scene::transform {

class AnyXformable;

inline constexpr std::string_view kResetXformStack = "!resetXformStack!";
inline constexpr std::string_view kInvertPrefix = "!invert!";

/// Real part first: (w, x, y, z).
using QuatWxyz = std::array<double, 4>;

/// A scalar (translateX, scaleY, rotateZ, ...), a three-vector (translate, scale,
/// rotateXYZ, ...), a quaternion (orient) or a matrix (transform), widened to double.
using XformOpValue = std::variant<double, Eigen::Vector3d, QuatWxyz, Matrix4>;

struct LoadedXformOp {
  std::string kind;
  bool inverse = false;
  /// None contributes the identity.
  std::optional<XformOpValue> value;

  /// The operation's matrix (not inverted), the identity without a value.
  Matrix4 matrix() const;
};

/// Parses `entry` and reads its attribute's default value.
std::expected<LoadedXformOp, MessageError> load_default_xform_op(const AnyXformable& xformable,
                                                                 std::string_view entry);

/// The components of a quath, quatf or quatd value, widened; none for any other value.
std::optional<QuatWxyz> value_to_quat_wxyz(const usd::Value& value);

}  // namespace velkora_usd_scene::transform
