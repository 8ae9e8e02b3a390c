#pragma once

#include <cstdint>
#include <expected>

#include <Eigen/Core>

namespace phys_collision::shapes::sdf {

/// A field value at a point: the signed distance (negative inside) and its gradient.
struct SdfSample {
  float distance = 0.0f;
  Eigen::Vector3f gradient = Eigen::Vector3f::Zero();
};

/// Why a field could not be sampled at a point.
enum class SdfSampleError : std::uint8_t {
  /// The point lies outside the field's domain, or in a part of it that holds no samples.
  OutsideDomain = 0,
  /// The point or the field's cell is not usable (non-finite coordinates, degenerate cell).
  Invalid = 1,
  /// The distance is known but no direction can be told (e.g. the centre of a sphere).
  DegenerateGradient = 2,
};

using SdfSampleResult = std::expected<SdfSample, SdfSampleError>;

/// A signed-distance field sampled in its own frame.
class SdfField {
public:
  virtual ~SdfField() = default;
  /// The distance and gradient at `point`, or why there is none.
  virtual SdfSampleResult sample(const Eigen::Vector3f& point) const = 0;
};

}  // namespace phys_collision::shapes::sdf
