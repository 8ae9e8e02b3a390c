/*
 * Writes the world transform of each apparent link by placing the link's own offset on the
 * transform that carries it: a mocap pose held by the scene, or an entry of `low`.
 */
#include "tarvensim_hl/pipeline/fk/link_transforms_from_low.hpp"

#include <algorithm>

#include "index_check.hpp"
#include "tarvensim_core/model/scene/low_phy_scene.hpp"
#include "tarvensim_hl/model/apparent/apparent_model.hpp"
#include "tarvensim_hl/model/transform_ops.hpp"

namespace tarvensim_hl::pipeline::fk {

void compute_link_transforms_from_low(const tarvensim_core::model::Model& model,
                                      std::span<const PluckerTransform> low, std::span<PluckerTransform> out) {
  const auto& scene = model.store().get<tarvensim_core::model::scene::LowPhyScene>();
  const auto& apparent = model.store().get<model::apparent::ApparentModel>();
  // The shorter list sets the count, so a link without a map gets no transform, and entries of
  // `out` past the count keep what they held.
  const std::size_t n = std::min(apparent.links.size(), apparent.low_link_maps.size());
  for (std::size_t i = 0; i < n; ++i) {
    const model::link::LowLinkMap& map = apparent.low_link_maps[i];
    const PluckerTransform& carrying = map.kind == model::link::LowLinkKind::Mocap
                                           ? at_checked(scene.mocaps, map.first).pose
                                           : at_checked(low, map.carrying());
    at_checked(out, i) = model::place_in(carrying, map.offset);
  }
}

}  // namespace tarvensim_hl::pipeline::fk
