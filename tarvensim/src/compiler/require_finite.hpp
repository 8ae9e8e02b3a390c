#pragma once

// The finiteness rule of a world's values and its text.

#include <cmath>
#include <expected>
#include <span>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "tarven_utils/text.hpp"

namespace tarvensim::compiler {

/// "{what} should be finite: {values} in {label}" unless every value is.
template <class Real>
std::expected<void, std::string> require_finite(std::string_view what, std::span<const Real> values,
                                                const std::string& label) {
  for (const Real v : values) {
    if (!std::isfinite(v)) {
      return std::unexpected(fmt::format("{} should be finite: {} in {}", what, tarven_utils::text::debug(values), label));
    }
  }
  return {};
}

inline std::expected<void, std::string> require_finite(std::string_view what, std::span<const float> values,
                                                       const std::string& label) {
  return require_finite<float>(what, values, label);
}

}  // namespace tarvensim::compiler
