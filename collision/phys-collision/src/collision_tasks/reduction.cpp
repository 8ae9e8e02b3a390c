/*
 * Gathers the contacts that the child tests of a concave pair deliver one by one and reports a
 * single reduced manifold once the last child is in. The pair's slot holds a handle to its
 * reduction entry, where contacts and progress build up between calls. A pair must be switched to
 * concave reduction before its children are collected.
 */
#include "phys_collision/collision_tasks/reduction.hpp"

#include <functional>
#include <span>

#include "phys_collision/concave_manifold/axis_supports.hpp"
#include "phys_collision/concave_manifold/merge_contacts_of_one_point.hpp"
#include "phys_collision/concave_manifold/reduce_contacts.hpp"
#include "tarven_utils/fault.hpp"

namespace phys_collision::collision_tasks::reduction {

void BatchesReductionContext::set_to_concave_reduction(PairHandle pair) {
  PairSlot* slot = slots_.get_mut(pair);
  if (slot == nullptr) tarven_utils::fault("invalid pair handle");
  slot->reduction_entry = entries_.insert(ReductionEntry{});
  slot->state = PairSlotState::Concave;
}

const PairSlot& BatchesReductionContext::slot(PairHandle pair) const {
  const PairSlot* slot = slots_.get(pair);
  if (slot == nullptr) tarven_utils::fault("invalid pair handle");
  return *slot;
}

ReductionEntry& BatchesReductionContext::concave_entry(PairHandle pair) {
  ReductionEntry* entry = entries_.get_mut(slot(pair).reduction_entry);
  if (entry == nullptr) tarven_utils::fault("invalid reduction entry handle");
  return *entry;
}

void BatchesReductionContext::invalid_pair_handle() { tarven_utils::fault("invalid pair handle"); }

void BatchesReductionContext::collect_concave(PairHandle pair, const PairSlot& owner,
                                              const convex_contact_manifold::ConvexContactManifold& manifold,
                                              phys_collision::traits::CollisionCallBack& callback) {
  ReductionEntry& entry = concave_entry(pair);
  // Counted even for an empty manifold, or the pair would never complete. With three children
  // expected, two calls return early and the third reduces.
  entry.completed_children += 1;
  for (std::size_t i = 0; i < manifold.count; ++i) {
    const auto& contact = manifold.contacts[i];
    // Offset and normal are stored with each contact because children can differ in both.
    entry.contacts.push_back(
        {manifold.offset_b, manifold.normal, contact.offset, contact.depth, contact.feature_id});
  }
  if (entry.completed_children != entry.expected_children) return;

  // A reach of zero skips both passes.
  if (entry.one_point_reach > 0.0f) {
    concave_manifold::merge_contacts_of_one_point(entry.contacts, entry.one_point_reach);
    concave_manifold::keep_axis_supports(entry.contacts, entry.one_point_reach);
  }

  const concave_manifold::ConcaveManifold reduced =
      concave_manifold::reduce_contacts(std::span(entry.contacts.begin(), entry.contacts.size()),
                                        entry.max_contacts, entry.covering_contacts);
  // The manifold is a local passed by reference, so the callback must not keep it past the call.
  // An empty result is not reported.
  if (reduced.count > 0) callback.on_pair_complete(owner.pair_id, std::cref(reduced));
  entry.expected_children = 0;
  entry.completed_children = 0;
  entry.contacts.clear();
}

// Both are reset together, since slots hold handles into the entries.
void BatchesReductionContext::reset() {
  slots_.reset();
  entries_.reset();
}

}  // namespace phys_collision::collision_tasks::reduction
