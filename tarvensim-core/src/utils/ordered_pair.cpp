#include "tarvensim_core/utils/ordered_pair.hpp"

#include <algorithm>

#include "tarven_utils/fault.hpp"

namespace tarvensim_core::utils {

OrderedPair OrderedPair::from(std::pair<std::uint64_t, std::uint64_t> pair) {
  const auto [a, b] = pair;
  if (a == b) tarven_utils::fault("OrderedPair cannot have the same indices");
  return {std::min(a, b), std::max(a, b)};
}

}  // namespace tarvensim_core::utils
