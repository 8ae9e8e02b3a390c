#pragma once

// Positions, orientations and other placements must be finite numbers: a NaN or an
// infinity read from the file would otherwise load and surface only as a blown-up
// first step.

#include "check_failure.hpp"

#include "mjcf_parser/de_wrap/declare.hpp"

#include <tarven_utils/text.hpp>

#include <array>
#include <cmath>
#include <initializer_list>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>
#include <vector>

#include <fmt/format.h>

namespace mjcf_parser::model::detail {

/// "{element} {attribute} should be finite: {values} {info}" when a value is not.
inline CheckResult require_finite(std::string_view element, std::string_view attribute,
                                  std::span<const float> values, std::string_view info) {
  for (float value : values) {
    if (!std::isfinite(value)) {
      return fail(fmt::format("{} {} should be finite: {} {}", element, attribute, tarven_utils::text::debug(values),
                              info));
    }
  }
  return {};
}

template <std::size_t N>
CheckResult require_finite(std::string_view element, std::string_view attribute,
                           const std::optional<std::array<float, N>>& values, std::string_view info) {
  return values ? require_finite(element, attribute, std::span<const float>(*values), info) : CheckResult();
}

template <std::size_t N>
CheckResult require_finite(std::string_view element, std::string_view attribute, const std::array<float, N>& values,
                           std::string_view info) {
  return require_finite(element, attribute, std::span<const float>(values), info);
}

inline CheckResult require_finite(std::string_view element, std::string_view attribute,
                                  const std::optional<std::vector<float>>& values, std::string_view info) {
  return values ? require_finite(element, attribute, std::span<const float>(*values), info) : CheckResult();
}

inline CheckResult require_finite(std::string_view element, std::string_view attribute,
                                  const std::optional<float>& value, std::string_view info) {
  return value ? require_finite(element, attribute, std::span<const float>(&*value, 1), info) : CheckResult();
}

inline CheckResult require_finite(std::string_view element, std::string_view attribute, float value,
                                  std::string_view info) {
  return require_finite(element, attribute, std::span<const float>(&value, 1), info);
}

inline CheckResult require_finite(std::string_view element, std::string_view attribute,
                                  const std::optional<double>& value, std::string_view info) {
  if (!value || std::isfinite(*value)) return {};
  return fail(fmt::format("{} {} should be finite: {} {}", element, attribute, tarven_utils::text::debug(*value), info));
}

inline CheckResult require_finite(std::string_view element, std::string_view attribute,
                                  const std::vector<float>& values, std::string_view info) {
  return require_finite(element, attribute, std::span<const float>(values), info);
}

/// Whether M holds numbers that require_finite reads: a float, an array or list of
/// floats, or a double, optional or not (a plain double has no overload).
template <class M>
constexpr bool holds_floats =
    std::is_same_v<M, float> || std::is_same_v<M, std::optional<float>> || std::is_same_v<M, std::vector<float>> ||
    std::is_same_v<M, std::optional<std::vector<float>>> || std::is_same_v<M, std::optional<double>>;
template <class T, std::size_t N>
constexpr bool holds_floats<std::array<T, N>> = std::is_same_v<T, float>;
template <class T, std::size_t N>
constexpr bool holds_floats<std::optional<std::array<T, N>>> = std::is_same_v<T, float>;

/// Every number attribute of the declared record `r` finite, in declaration order:
/// physics values (masses, frictions, gains, solver parameters) that hold a NaN or an
/// infinity would load and surface only as a blown-up step.
template <decl::Element R>
CheckResult require_finite_attributes(std::string_view element, const R& r) {
  CheckResult result;
  decl::for_each_key<R>([&](std::string_view key, auto member) {
    using M = std::remove_cvref_t<decltype(r.*member)>;
    if constexpr (holds_floats<M>) {
      if (result && key.starts_with('@')) result = require_finite(element, key.substr(1), r.*member, r.info);
    }
  });
  return result;
}

/// The first failure of `checks`, in order.
inline CheckResult first_failure(std::initializer_list<CheckResult> checks) {
  for (const CheckResult& check : checks) {
    if (!check) return check;
  }
  return {};
}

/// The pose attributes that bodies, frames, sites, cameras and splats share.
template <class R>
CheckResult require_finite_pose(std::string_view element, const R& r) {
  return first_failure({require_finite(element, "pos", r.pos, r.info), require_finite(element, "quat", r.quat, r.info),
                        require_finite(element, "euler", r.euler, r.info),
                        require_finite(element, "axisangle", r.axis_angle, r.info),
                        require_finite(element, "xyaxes", r.xy_axes, r.info),
                        require_finite(element, "zaxis", r.z_axis, r.info)});
}

}  // namespace mjcf_parser::model::detail
