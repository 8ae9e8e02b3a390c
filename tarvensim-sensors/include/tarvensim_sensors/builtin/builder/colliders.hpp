#pragma once

// The low-level colliders of user geometries, links and subtrees, each geometry
// contributing its contiguous collider range in ascending order.

#include <cstdint>
#include <vector>

#include "tarvensim_hl/model/apparent/apparent_model.hpp"

namespace tarvensim_sensors::builtin::builder {

/// Appends the colliders of user geometry `geom`.
void append_geom_colliders(const tarvensim_hl::model::apparent::ApparentModel& apparent, std::uint64_t geom,
                           std::vector<std::uint64_t>& out);

/// Appends the colliders of every geometry of user link `link`, in the link's
/// geometry order.
void append_link_colliders(const tarvensim_hl::model::apparent::ApparentModel& apparent, std::uint64_t link,
                           std::vector<std::uint64_t>& out);

/// Appends the colliders of `link` and of every link below it, depth first through
/// the links' child lists.
void append_subtree_colliders(const tarvensim_hl::model::apparent::ApparentModel& apparent, std::uint64_t link,
                              std::vector<std::uint64_t>& out);

}  // namespace tarvensim_sensors::builtin::builder
