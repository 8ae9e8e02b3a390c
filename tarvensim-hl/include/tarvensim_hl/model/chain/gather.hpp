#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace tarvensim_hl::model::chain {

/// values[indices[k]] for every k, in index-list order. An index beyond `values`
/// faults with "index out of bounds: the len is {} but the index is {}".
std::vector<float> gather(std::span<const std::uint64_t> indices, std::span<const float> values);

}  // namespace tarvensim_hl::model::chain
