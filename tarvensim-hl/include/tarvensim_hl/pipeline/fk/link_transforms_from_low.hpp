#pragma once

#include <span>

#include "tarvensim_core/model/model.hpp"
#include "velkora_math/spatial/transform.hpp"

namespace tarvensim_hl::pipeline::fk {

using velkora_math::spatial::transform::PluckerTransform;

/// out[i] = the world transform of user link i, for every user link below the
/// smaller of the link count and the low-map count: low[j] of its carrying low-level
/// link j, with its offset placed in it. `low` holds the low-level links only, so a
/// mocap link is placed at its compiled mocap pose instead. An index beyond `low` or
/// `out` faults.
void compute_link_transforms_from_low(const tarvensim_core::model::Model& model,
                                      std::span<const PluckerTransform> low, std::span<PluckerTransform> out);

}  // namespace tarvensim_hl::pipeline::fk
