#pragma once

#include <limits>

namespace usd2vsd_rs::joint::limits {

/// The bound of a side without a joint limit.
inline constexpr float kInf = std::numeric_limits<float>::infinity();

}  // namespace usd2vsd_rs::joint::limits
