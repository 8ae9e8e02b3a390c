#pragma once

#include <expected>
#include <limits>
#include <string>

#include "velkora_scene_descriptor/serde/declare.hpp"

namespace velkora_scene_descriptor::physics {

/// A numeric range with inclusive bounds. Records read from documents hold the bounds as
/// given; only `checked` refuses lower > upper.
struct Range {
  float lower = -std::numeric_limits<float>::infinity();
  float upper = std::numeric_limits<float>::infinity();

  /// The range [lower, upper], or "Range lower bound must be less than or equal to upper
  /// bound" when lower > upper or either bound is NaN.
  static std::expected<Range, std::string> checked(float lower, float upper);

  bool operator==(const Range&) const = default;
};

constexpr auto serde_declaration(std::type_identity<Range>) {
  using namespace serde;
  return record<Range>("Range", field("lower", &Range::lower), field("upper", &Range::upper));
}

}  // namespace velkora_scene_descriptor::physics
