/*
 * Turns broken link-tree rules into fault messages. The functions test nothing themselves: a
 * caller decides that a rule is broken, and the arguments only fill in the text passed to
 * tarven_utils::fault.
 */
#include "algorithm/link_tree.hpp"

#include <fmt/core.h>

#include "tarven_utils/fault.hpp"

namespace tarvensim_core::algorithm::link_tree {

void fault_no_parent() { tarven_utils::fault("The non-root link must have a parent"); }

void fault_parent_not_earlier(std::uint64_t link, std::uint64_t parent) {
  tarven_utils::fault(fmt::format("link {} has parent {}, not an earlier link", link, parent));
}

void fault_parent_outside_articulation(std::uint64_t link, std::uint64_t parent) {
  tarven_utils::fault(fmt::format("link {} has parent {}, outside its articulation", link, parent));
}

// The last number is a count, not the highest index: joint 4 of four reads "link 7 names joint 4,
// the scene has 4".
void fault_unknown_joint(std::uint64_t link, std::uint64_t joint, std::size_t joint_count) {
  tarven_utils::fault(fmt::format("link {} names joint {}, the scene has {}", link, joint, joint_count));
}

void fault_slicing_out_of_bounds() { tarven_utils::fault("Matrix slicing out of bounds."); }

void fault_too_few_entries(std::string_view what, std::size_t len, std::size_t needed) {
  // Formatting copies the characters of what, so its view need only last for this call.
  tarven_utils::fault(fmt::format("{} holds {} entries, {} needed", what, len, needed));
}

}  // namespace tarvensim_core::algorithm::link_tree
