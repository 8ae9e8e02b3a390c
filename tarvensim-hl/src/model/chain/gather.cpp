/*
 * Picks the values at the given indices, keeping their order and repeats, and passes each index
 * through checked_index before reading.
 */
#include "tarvensim_hl/model/chain/gather.hpp"

#include "index_check.hpp"

namespace tarvensim_hl::model::chain {

std::vector<float> gather(std::span<const std::uint64_t> indices, std::span<const float> values) {
  std::vector<float> out;
  out.reserve(indices.size());
  for (const std::uint64_t i : indices) out.push_back(values[checked_index(i, values.size())]);
  return out;
}

}  // namespace tarvensim_hl::model::chain
