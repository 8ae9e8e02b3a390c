#pragma once

#include <cstdint>
#include <limits>
#include <vector>

#include "tarven_utils/type_name.hpp"
#include "tarvensim_core/anyset/storable.hpp"
#include "tarvensim_core/data/any_pipeline_data.hpp"

namespace tarvensim_core::pipeline::implicit_damping_force {

/// The implicit-damping rows of each effective-mass group of the step, as one
/// singly linked list per group, all lists' nodes in one array.
class MassGroupToDampingForces final : public anyset::Storable<MassGroupToDampingForces, data::AnyPipelineData> {
public:
  static constexpr std::uint64_t kNone = std::numeric_limits<std::uint64_t>::max();

  /// First and last node of a group's list (kNone when empty).
  struct GroupList {
    std::uint64_t first = kNone;
    std::uint64_t last = kNone;
  };
  /// A row of a group and the group's next node (kNone at the end).
  struct Node {
    std::uint64_t row = 0;
    std::uint64_t next = kNone;
  };

  /// One empty list per group, no nodes. Inline: called every step.
  void reset(std::uint64_t group_count) {
    nodes.clear();
    group_lists.assign(group_count, GroupList{});
  }

  /// Appends `row` to the list of `group`, keeping the order rows were added in.
  /// A group beyond the lists faults. Inline: called for every damper row of a step.
  [[gnu::always_inline]] void add(std::uint64_t group, std::uint64_t row) {
    if (group >= group_lists.size()) group_out_of_range(group);
    const std::uint64_t node = nodes.size();
    nodes.push_back({row, kNone});
    append_node(nodes.data(), group_lists[group], node);
  }

  /// Links `node` of `nodes`, already written and the last of its list, after the end of
  /// `list`; for a writer that grew `nodes` itself and holds its start.
  [[gnu::always_inline]] static void append_node(Node* nodes, GroupList& list, std::uint64_t node) {
    link_node(nodes, list.first, list.last, node);
  }

  /// `append_node` on a list given by its start and its end, `last` becoming `node`: for a
  /// writer that holds a list's end in a local across its appends.
  [[gnu::always_inline]] static void link_node(Node* nodes, std::uint64_t& first, std::uint64_t& last,
                                               std::uint64_t node) {
    if (last == kNone) {
      first = node;
    } else {
      nodes[last].next = node;
    }
    last = node;
  }

  /// Calls `visit(row)` for the rows of `group`, in list order.
  template <class Visit>
  void for_each_row(std::uint64_t group, Visit&& visit) const {
    for (std::uint64_t node = list_of(group).first; node != kNone; node = nodes[node].next) visit(nodes[node].row);
  }

  /// Whether `group` has rows; a group beyond the lists faults, as `for_each_row` does.
  bool has_rows(std::uint64_t group) const { return list_of(group).first != kNone; }

  /// One list per group of the hierarchy, in its `groups` order.
  std::vector<GroupList> group_lists;
  std::vector<Node> nodes;

  /// Faults with "effective-mass group {group} out of range ({groups})".
  [[noreturn, gnu::cold]] void group_out_of_range(std::uint64_t group) const;

private:
  const GroupList& list_of(std::uint64_t group) const {
    if (group >= group_lists.size()) group_out_of_range(group);
    return group_lists[group];
  }
};

}  // namespace tarvensim_core::pipeline::implicit_damping_force

TARVEN_TYPE_NAME(tarvensim_core::pipeline::implicit_damping_force::MassGroupToDampingForces,
                 "tarvensim_core::pipeline::implicit_damping_force::MassGroupToDampingForces");
