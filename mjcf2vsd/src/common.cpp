/*
 * Small conversions that turn raw MJCF numbers into checked scene descriptor values. Those that
 * can fail return a compile error, with the caller's prefix or info text added where one is
 * passed. They keep no state and can be called in any order.
 */
#include "mjcf2vsd/common.hpp"

#include <tarven_utils/text.hpp>

#include <span>

namespace mjcf2vsd::common {

namespace vsd = velkora_scene_descriptor;
using mjcf_parser::model::LimitedType;

LoadError compile_error(std::string message) { return LoadError{LoadError::Compile{std::move(message)}}; }

// An empty optional means unlimited. With prefix "ctrl" the error names ctrlrange and ctrllimited.
// A limit of False wins before the range is looked at, so even a reversed range passes then.
Result<std::optional<vsd::physics::Range>> obtain_range(LimitedType limited, std::optional<std::array<float, 2>> range,
                                                        bool auto_limits, std::string_view prefix) {
  if (limited == LimitedType::False) return std::nullopt;
  if (limited == LimitedType::Auto) {
    if (!range) return std::nullopt;
    if (!auto_limits) {
      return std::unexpected(compile_error(
          std::string(prefix) + "range is set, but autolimits is false and " + std::string(prefix) + "limited is auto"));
    }
  }
  // Reached only when the limit is explicitly on: a missing range then means (0, 0), not
  // unlimited.
  if (!range) return vsd::physics::Range{0.0f, 0.0f};
  const auto [lower, upper] = *range;
  // Written as `lower <= upper` so that a NaN bound fails too.
  if (!(lower <= upper)) {
    return std::unexpected(compile_error("Range lower bound must be less than or equal to upper bound: " +
                                         tarven_utils::text::debug(std::span<const float>(*range))));
  }
  return vsd::physics::Range{lower, upper};
}

// Missing values become 0 and values past the sixth are dropped: {1, 2} gives {1, 2, 0, 0, 0, 0}.
std::array<float, 6> convert(const std::vector<float>& values) {
  std::array<float, 6> out{};
  for (std::size_t i = 0; i < out.size() && i < values.size(); ++i) out[i] = values[i];
  return out;
}

// Two positive values are a time constant and a damping ratio: (0.02, 1) gives q = 50, so
// stiffness 2500 and damping 100. Two negative values are the direct form: (-100, -10) gives 100
// and 10.
vsd::force::StiffnessDamping spring_from_solref(std::array<float, 2> solref) {
  const auto [t, d] = solref;
  if (t > 0.0f && d > 0.0f) {
    const float q = 1.0f / (t * d);
    return {q * q, 2.0f / t};
  }
  return {-t, -d};
}

Result<vsd::force::Impedance> impedance_from_solimp(const std::array<float, 5>& solimp, std::string_view info) {
  auto impedance = vsd::force::Impedance::try_from(solimp);
  if (!impedance) return std::unexpected(compile_error(impedance.error() + " " + std::string(info)));
  return *impedance;
}

Result<vsd::visuals::Color> checked_color(const std::array<float, 4>& rgba, std::string_view info) {
  auto color = vsd::visuals::Color::make(rgba[0], rgba[1], rgba[2], rgba[3]);
  if (!color) return std::unexpected(compile_error(color.error().message() + " " + std::string(info)));
  return *color;
}

}  // namespace mjcf2vsd::common
