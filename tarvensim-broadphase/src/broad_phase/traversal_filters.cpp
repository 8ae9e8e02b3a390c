/*
 * Renders the BVH self-collision filter and its per-node group summaries as debug text. The filter
 * prints its collider groups, then the summaries for the nodes themselves and for their subtrees.
 */
#include "tarven_utils/text.hpp"
#include "tarvensim_broadphase/broad_phase/traversal_filters.hpp"

namespace tarvensim_broadphase::broad_phase {

std::string debug(const IgnoreGroupSummary& summary) {
  using Kind = IgnoreGroupSummary::Kind;
  if (summary.kind == Kind::Empty) return "Empty";
  if (summary.kind == Kind::Ungrouped) return "Ungrouped";
  // The group is printed for this kind alone; the other kinds are fully described by their name.
  if (summary.kind == Kind::Single) return "Single(" + tarven_utils::text::debug(summary.group) + ")";
  return "Mixed";
}

std::string debug(const BvhDisableSelfCollisionFilter& filter) {
  return debug_record("BvhDisableSelfCollisionFilter",
                      {{"collider_ignore_groups", tarven_utils::text::debug(filter.collider_ignore_groups)},
                       {"node_self_summaries", tarven_utils::text::debug(filter.node_self_summaries)},
                       {"node_subtree_summaries", tarven_utils::text::debug(filter.node_subtree_summaries)}});
}

}  // namespace tarvensim_broadphase::broad_phase
