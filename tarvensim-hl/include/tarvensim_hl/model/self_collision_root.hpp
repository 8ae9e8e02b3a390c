#pragma once

#include <cstdint>
#include <optional>

#include "tarvensim_hl/model/apparent/apparent_model.hpp"

namespace tarvensim_hl::model::apparent {

/// The self-collision root of a low-level collider: of the links from the collider's
/// owner link up to its body's root, the flagged (`disable_self_collision`) link
/// nearest the root; none for a world-level geometry or when no link on the path is
/// flagged. Two colliders with the same root are not paired.
std::optional<std::uint64_t> self_collision_root(const ApparentModel& apparent, std::uint64_t collider);

}  // namespace tarvensim_hl::model::apparent
