#pragma once

// Read-only questions about the contacts of one world's last step, asked in terms
// of the user's geometries.

#include <cstdint>
#include <expected>
#include <unordered_set>

#include "tarvensim_collision/query/query_error.hpp"
#include "tarvensim_core/data/instance_state.hpp"
#include "tarvensim_hl/model/apparent/apparent_model.hpp"

namespace tarvensim_collision::query {

/// A view over a model's geometries and one world's contact records. Each geometry
/// owns a contiguous run of colliders; each collider belongs to at most one
/// geometry. Cheap to make; never outlives the model or the world.
///
/// Indices are checked before the world is read. A world without `ContactData`
/// (or `ContactReport`, where read) faults with "Data not found: ...".
class ContactQuery {
public:
  ContactQuery(const tarvensim_hl::model::apparent::ApparentModel& apparent,
               const tarvensim_core::data::InstanceState& world)
      : apparent_(apparent), world_(world) {}

  /// Whether any collider of `geom_a` and any collider of `geom_b` formed a
  /// touching pair in the last step; the argument order does not matter. False
  /// when either geometry has no collider. One geometry named twice is refused
  /// (`SameIndices`) when it has a collider, since no pair can be formed from one
  /// collider, and is false otherwise.
  std::expected<bool, QueryError> is_colliding(std::uint64_t geom_a, std::uint64_t geom_b) const;

  /// The number of contact points of the last step (before reduction to active
  /// contacts).
  std::uint64_t num_contacts() const;

  /// Replaces `out` by the geometries that touch `geom` in the last step, taken
  /// from the report's per-collider contact lists; empty while that report is off.
  /// Colliders without a geometry and `geom` itself are left out. On error `out`
  /// is left as it was.
  std::expected<void, QueryError> collect_contacting_geoms(std::uint64_t geom,
                                                           std::unordered_set<std::uint64_t>& out) const;

private:
  const tarvensim_hl::model::apparent::ApparentModel& apparent_;
  const tarvensim_core::data::InstanceState& world_;
};

}  // namespace tarvensim_collision::query
