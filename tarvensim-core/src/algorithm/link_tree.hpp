#pragma once

// Checked access to the link tree of a scene, shared by the kinematics and
// dynamics passes: a malformed scene or a too-short input ends the pass with a
// fault instead of a read out of range.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "tarvensim_core/model/articulation/articulation.hpp"
#include "tarvensim_core/model/joint/low_joint.hpp"
#include "tarvensim_core/model/scene/low_phy_scene.hpp"
#include "velkora_math/spatial/subspace_axes.hpp"

namespace tarvensim_core::algorithm::link_tree {

// The faults, out of line so that the checks below stay small enough to inline into
// the per-link loops.
[[noreturn]] void fault_no_parent();
[[noreturn]] void fault_parent_not_earlier(std::uint64_t link, std::uint64_t parent);
[[noreturn]] void fault_parent_outside_articulation(std::uint64_t link, std::uint64_t parent);
[[noreturn]] void fault_unknown_joint(std::uint64_t link, std::uint64_t joint, std::size_t joint_count);
[[noreturn]] void fault_slicing_out_of_bounds();
[[noreturn]] void fault_too_few_entries(std::string_view what, std::size_t len, std::size_t needed);

/// The parent of non-world link `link`: faults with "The non-root link must have a
/// parent" when it has none, and when the parent is not an earlier link (parents
/// are always done before their children).
inline std::uint64_t parent_of(const model::scene::LowPhyScene& scene, std::uint64_t link) {
  const auto& parent = scene.links[link].parent;
  if (!parent) fault_no_parent();
  if (*parent >= link) fault_parent_not_earlier(link, *parent);
  return *parent;
}

/// The joint of non-world link `link`.
inline const model::joint::LowJoint& joint_of(const model::scene::LowPhyScene& scene, std::uint64_t link) {
  const std::uint64_t joint = scene.links[link].joint;
  if (joint >= scene.joints.size()) fault_unknown_joint(link, joint, scene.joints.size());
  return scene.joints[joint];
}

/// values[start … start + count), or "Matrix slicing out of bounds." when the
/// block does not lie inside `values`.
template <class T>
std::span<T> checked_block(std::span<T> values, std::uint64_t start, std::uint64_t count) {
  if (start > values.size() || count > values.size() - start) fault_slicing_out_of_bounds();
  return values.subspan(start, count);
}

/// The axis columns S of `joint` (its degrees of freedom in `dof_axes`).
inline velkora_math::spatial::subspace_axes::SubspaceAxesView joint_axes(const model::scene::LowPhyScene& scene,
                                                                        const model::joint::LowJoint& joint) {
  return checked_block(velkora_math::spatial::subspace_axes::SubspaceAxesView(scene.dof_axes.axes),
                       joint.dof_vel_start, joint.vel_count());
}

/// Links [first, end) of a scene, visited by a pass in that order (a backward pass in
/// the reverse one).
struct LinkSpan {
  std::uint64_t first;
  std::uint64_t end;
};

/// The links of `articulation`, a sub-tree hanging from the world link alone: no link
/// outside them is an ancestor of one of them but the world, so a pass over them alone
/// gives them what a pass over the scene would. "Matrix slicing out of bounds." when they
/// do not lie among the scene's links after the world's; "link {} has parent {}, outside
/// its articulation" when one hangs from another link outside them.
inline LinkSpan articulation_links(const model::scene::LowPhyScene& scene,
                                   const model::articulation::Articulation& articulation) {
  const std::uint64_t n = scene.links.size();
  if (articulation.link_start < 1 || articulation.link_start > n || articulation.link_count > n - articulation.link_start)
    fault_slicing_out_of_bounds();
  const LinkSpan links{articulation.link_start, articulation.link_start + articulation.link_count};
  for (std::uint64_t i = links.first; i < links.end; ++i) {
    const std::uint64_t p = parent_of(scene, i);
    if (p != 0 && p < links.first) fault_parent_outside_articulation(i, p);
  }
  return links;
}

/// Faults unless a sequence of `len` entries holds the `needed` ones.
inline void require_entries(std::string_view what, std::size_t len, std::size_t needed) {
  if (len < needed) fault_too_few_entries(what, len, needed);
}

}  // namespace tarvensim_core::algorithm::link_tree
