#pragma once

// Conversions shared by the MJCF compile steps: compile errors, limit ranges, the
// soft-constraint parameters (solref / solimp), colours and the orientation compiler.

#include <common_compiler/error.hpp>
#include <mjcf_parser/elements/enumerations.hpp>
#include <velkora_scene_descriptor/force/impedance.hpp>
#include <velkora_scene_descriptor/force/spring.hpp>
#include <velkora_scene_descriptor/physics/range.hpp>
#include <velkora_scene_descriptor/visuals/color.hpp>

#include "mjcf2vsd/context.hpp"

#include <Eigen/Geometry>

#include <array>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mjcf2vsd::common {

using common_compiler::error::LoadError;
template <class T>
using Result = std::expected<T, LoadError>;

/// LoadError Compile carrying `message`.
LoadError compile_error(std::string message);

/// The limit range of a three-valued `limited` setting (callers pass Auto when the
/// attribute is unset):
///   False            -> none
///   True             -> (lo, hi) when lo <= hi, else error A; (0, 0) without a range
///   Auto, autolimits -> as True with a range, none without
///   Auto, !autolimits-> error B with a range, none without
/// A: "Range lower bound must be less than or equal to upper bound: [lo, hi]"
/// B: "{prefix}range is set, but autolimits is false and {prefix}limited is auto"
Result<std::optional<velkora_scene_descriptor::physics::Range>> obtain_range(
    mjcf_parser::model::LimitedType limited, std::optional<std::array<float, 2>> range, bool auto_limits,
    std::string_view prefix);

/// The first six values, padded with 0.0 when there are fewer.
std::array<float, 6> convert(const std::vector<float>& values);

inline constexpr std::array<float, 2> DEFAULT_SOLREF{0.02f, 1.0f};
inline constexpr std::array<float, 5> DEFAULT_SOLIMP{0.9f, 0.95f, 0.001f, 0.5f, 2.0f};

/// `defaults` with the leading entries replaced by the written values (extra values
/// are ignored).
template <std::size_t N>
std::array<float, N> written_over(const std::optional<std::vector<float>>& written, std::array<float, N> defaults) {
  if (written) {
    for (std::size_t i = 0; i < N && i < written->size(); ++i) defaults[i] = (*written)[i];
  }
  return defaults;
}

/// Spring of a solver reference (t, d): k = 1/(t·d)², damping 2/t when both are
/// positive; otherwise the direct form k = −t, damping = −d.
velkora_scene_descriptor::force::StiffnessDamping spring_from_solref(std::array<float, 2> solref);

/// `Impedance` from five solimp values; its constructor's failure becomes a compile
/// error "{message} {info}".
Result<velkora_scene_descriptor::force::Impedance> impedance_from_solimp(const std::array<float, 5>& solimp,
                                                                          std::string_view info);

/// A colour whose components lie in [0, 1], else the compile error
/// "Color must be in the range 0.0..=1.0:[r, g, b, a] {info}".
Result<velkora_scene_descriptor::visuals::Color> checked_color(const std::array<float, 4>& rgba,
                                                               std::string_view info);

/// Shortest-arc rotation taking (0, 0, 1) onto `direction` (any length); the identity
/// for a zero vector, the half turn about x for a direction along −z.
Eigen::Quaternionf rotation_from_z(const Eigen::Vector3f& direction);

/// The five MJCF orientation notations of one element; the first written one in the
/// order quat, euler, axisangle, xyaxes, zaxis decides.
struct OrientationCompiler {
  std::optional<std::array<float, 4>> quat;
  std::optional<std::array<float, 3>> euler;
  std::optional<std::array<float, 4>> axisangle;
  std::optional<std::array<float, 6>> xyaxes;
  std::optional<std::array<float, 3>> zaxis;

  /// Copies the orientation attributes of any element record (`axisangle` or
  /// `axis_angle`, `xyaxes` or `xy_axes`, `zaxis` or `z_axis`).
  template <class Element>
  static OrientationCompiler of(const Element& element) {
    OrientationCompiler out;
    out.quat = element.quat;
    out.euler = element.euler;
    if constexpr (requires { element.axis_angle; }) {
      out.axisangle = element.axis_angle;
      out.xyaxes = element.xy_axes;
      out.zaxis = element.z_axis;
    } else {
      out.axisangle = element.axisangle;
      out.xyaxes = element.xyaxes;
      out.zaxis = element.zaxis;
    }
    return out;
  }

  /// The unit quaternion (x, y, z, w storage). A zero-length quat, a zero axisangle
  /// axis, a zero first xyaxes vector or a second one parallel to it is the compile
  /// error "... {info}"; a zero zaxis is the identity.
  Result<Eigen::Quaternionf> compile(const context::CompileOptions& options, std::string_view info) const;
};

/// Degrees -> radians factor, π/180 in single precision.
inline constexpr float DEG_TO_RAD = 0.017453292f;

}  // namespace mjcf2vsd::common
