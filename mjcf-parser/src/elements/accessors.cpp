// Accessors that complete optional parameter lists from their defaults.

#include "mjcf_parser/elements/actuator.hpp"
#include "mjcf_parser/elements/option.hpp"
#include "mjcf_parser/elements/tendon.hpp"

#include <algorithm>

namespace mjcf_parser::model {
namespace {

/// The default vector with its leading entries replaced by `given` (values past
/// its length are ignored).
template <std::size_t N>
std::array<float, N> over_default(std::array<float, N> defaults, const std::vector<float>& given) {
  std::copy_n(given.begin(), std::min(given.size(), N), defaults.begin());
  return defaults;
}

template <std::size_t N>
std::optional<std::array<float, N>> over_default(std::array<float, N> defaults,
                                                 const std::optional<std::vector<float>>& given) {
  if (!given) return std::nullopt;
  return over_default(defaults, *given);
}

/// `given` completed with the tail of `defaults` from its length on; a list at
/// least as long as the defaults is returned unchanged.
std::vector<float> completed(const std::optional<std::vector<float>>& given, const std::vector<float>& defaults) {
  if (!given) return defaults;
  std::vector<float> result = *given;
  if (result.size() < defaults.size()) result.insert(result.end(), defaults.begin() + result.size(), defaults.end());
  return result;
}

}  // namespace

std::optional<std::array<float, 3>> o_friction(const MjcfOption& option) {
  return over_default<3>({1.0f, 0.005f, 0.0001f}, option.o_friction);
}

std::optional<std::array<float, 5>> o_solimp(const MjcfOption& option) {
  return over_default<5>({0.9f, 0.95f, 0.001f, 0.5f, 2.0f}, option.o_solimp);
}

std::optional<std::array<float, 2>> o_solref(const MjcfOption& option) {
  return over_default<2>({0.02f, 1.0f}, option.o_solref);
}

std::vector<float> gear(const General& general) { return completed(general.gear, {1, 0, 0, 0, 0, 0}); }

std::vector<float> dynprm(const General& general) {
  return completed(general.dynprm, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
}

std::array<float, 2> solreflimit(const Fixed& fixed) {
  return over_default<2>({0.02f, 1.0f}, fixed.solreflimit.value_or(std::vector<float>{}));
}

}  // namespace mjcf_parser::model
