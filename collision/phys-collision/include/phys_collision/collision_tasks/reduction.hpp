#pragma once

// Pair slots and concave reduction entries of one Batches value.
//
// Every pair that enters the narrow phase owns a pair slot, which remembers the
// caller's pair id. A Direct slot reports each completed manifold with contacts
// straight to the callback. A Concave slot (a pair a plug-in split into child pairs)
// collects the contacts of its children in a reduction entry and, when the last
// child completes, reports them reduced to at most the entry's `max_contacts` (four
// unless the plug-in asks for more) as one concave manifold.
// Slots and entries live until `reset`, which frees them all and bumps the
// generation of every one that was in use, so older handles stop resolving.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "phys_collision/collision_tasks/pair_handle.hpp"
#include "phys_collision/concave_manifold/concave_manifold.hpp"
#include "phys_collision/convex_contact_manifold/convex_contact_manifold.hpp"
#include "phys_collision/small_vector.hpp"
#include "phys_collision/traits/collision_call_back.hpp"
#include "vslab/slab.hpp"

namespace phys_collision::collision_tasks::reduction {

enum class PairSlotState : std::uint8_t { Direct, Concave };

struct PairSlot {
  /// The caller's id, returned in the report.
  std::uint64_t pair_id = 0;
  /// The slot's reduction entry; the null handle while the slot is Direct.
  PairHandle reduction_entry = NULL_PAIR_HANDLE;
  PairSlotState state = PairSlotState::Direct;
};

struct ReductionEntry {
  /// Number of child pairs the plug-in pushed for the pair.
  std::uint64_t expected_children = 0;
  std::uint64_t completed_children = 0;
  /// The children's contacts in arrival order.
  SmallVector<concave_manifold::ConcaveContact, 16> contacts;
  /// Above 0: contacts that stand for one point of the partner within this distance
  /// are merged before the reduction (merge_contacts_of_one_point), and of contacts
  /// spread along the partner farther than it, those that bear it are kept
  /// (keep_axis_supports).
  float one_point_reach = 0.0f;
  /// The most contacts the reduction keeps (at most ConcaveManifold::MAX_CONTACTS).
  std::size_t max_contacts = concave_manifold::ConcaveManifold::DEFAULT_CONTACTS;
  /// The reduction keeps this many instead where the first `max_contacts` leave a
  /// penetrating contact outside their polygon on ground that is not one plane.
  std::size_t covering_contacts = 0;
};

class BatchesReductionContext {
public:
  /// Takes a new Direct pair slot for `pair_id`. Faults with "index out of range"
  /// when the slot index needs more than 32 bits. Inline: every pair pushed takes one.
  PairHandle create_reduction_pair(std::uint64_t pair_id) {
    return slots_.insert(PairSlot{pair_id, NULL_PAIR_HANDLE, PairSlotState::Direct});
  }

  /// Makes the slot of `pair` Concave with a new, empty reduction entry.
  void set_to_concave_reduction(PairHandle pair);

  /// Hands over the manifold of one completed pair (or child pair) of slot `pair`:
  /// reports it when Direct and it has contacts; collects it when Concave and, at
  /// the last expected child, reports the reduced contacts of all children (when
  /// there are any) and empties the entry for reuse. Faults with "invalid pair
  /// handle" when `pair` names no slot. The Direct path is inline: every lane of
  /// every task comes through it.
  void on_pair_complete(PairHandle pair, const convex_contact_manifold::ConvexContactManifold& manifold,
                        phys_collision::traits::CollisionCallBack& callback) {
    const PairSlot* owner = slots_.get(pair);
    if (owner == nullptr) [[unlikely]] invalid_pair_handle();
    if (owner->state != PairSlotState::Direct) return collect_concave(pair, *owner, manifold, callback);
    if (manifold.count > 0) callback.on_pair_complete(owner->pair_id, std::cref(manifold));
  }

  /// The slot of `pair`; faults with "invalid pair handle" when it names none.
  const PairSlot& slot(PairHandle pair) const;

  /// The reduction entry of the Concave slot `pair`; faults with "invalid pair
  /// handle" or "invalid reduction entry handle" when there is none.
  ReductionEntry& concave_entry(PairHandle pair);

  /// Numbers of slots and entries in use.
  std::size_t slot_count() const { return slots_.len(); }
  std::size_t entry_count() const { return entries_.len(); }

  /// Frees every slot and entry: afterwards new ones reuse indices 0, 1, 2, … with
  /// their generations raised by one if they were in use.
  void reset();

private:
  [[noreturn, gnu::cold]] static void invalid_pair_handle();
  /// The Concave path of `on_pair_complete`.
  void collect_concave(PairHandle pair, const PairSlot& owner,
                       const convex_contact_manifold::ConvexContactManifold& manifold,
                       phys_collision::traits::CollisionCallBack& callback);

  vslab::Slab<PairHandle, PairSlot> slots_;
  vslab::Slab<PairHandle, ReductionEntry> entries_;
};

}  // namespace phys_collision::collision_tasks::reduction
