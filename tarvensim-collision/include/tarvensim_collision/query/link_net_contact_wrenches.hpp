#pragma once

#include <cstdint>
#include <expected>
#include <span>

#include "tarvensim_collision/query/query_error.hpp"
#include "tarvensim_core/data/instance_state.hpp"
#include "tarvensim_hl/model/scene_tree_viewer.hpp"

namespace tarvensim_collision::query {

/// Sums the contact forces the world's last step reported into one wrench per
/// requested link: row k of `out` (6 floats) is (force, moment about the link's
/// centre of mass) of `links[k]`, in world axes.
///
/// Each active contact i with reported force F (acting on collider B) and torque T
/// (acting on collider A), point p on A, normal u (A to B) and depth s adds
///   to B's link:  +F  and  −T + (p + u·s − c_B) × F,
///   to A's link:  −F  and   T − (p − c_A) × F,
/// where c is the link's centre of mass in the world (the world's own mass
/// properties when it overrides them). A collider without a geometry, a geometry
/// without a link and a link not requested add nothing. A link listed twice fills
/// only its last row. Without a force report (switched off, or no step since) the
/// rows stay zero.
///
/// Refuses, before anything is read or written, a link index at or beyond the
/// link count (`IndexOutOfBounds`) and an `out` whose length is not 6 × the link
/// count requested (`OutputLength`).
std::expected<void, QueryError> fill_link_net_contact_wrenches(const tarvensim_hl::model::SceneTreeViewer& view,
                                                               const tarvensim_core::data::InstanceState& world,
                                                               std::span<const std::uint64_t> links,
                                                               std::span<float> out);

}  // namespace tarvensim_collision::query
