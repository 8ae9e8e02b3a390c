#pragma once

// Which links a chain moves, which colliders move with them, which collider pairs
// are ignored (excluded bodies, a held body and the gripper links touching it), and
// the checks of configurations and straight joint-space motions against a frozen
// world. One plan per planner; one `CollisionState` per planning call.

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <Eigen/Core>

#include "motion_planner/collision_checker/checks.hpp"
#include "motion_planner/collision_checker/collision_checker_error.hpp"
#include "motion_planner/collision_checker/collision_state.hpp"
#include "motion_planner/context.hpp"
#include "motion_planner/state_space/joint_space.hpp"
#include "tarvensim_broadphase/broad_phase/execute_broad_phase.hpp"
#include "tarvensim_broadphase/broad_phase/pair_filters.hpp"
#include "tarvensim_hl/model/chain/link_chain.hpp"
#include "tarvensim_hl/model/pose.hpp"

namespace motion_planner::collision_checker {

using PairSet = tarvensim_broadphase::broad_phase::CollisionIgnoreSet;
using Expected = std::expected<void, CollisionCheckerError>;

/// A motion check that would need more interpolation steps than this fails at once.
inline constexpr std::uint64_t kMaxMotionSteps = 1'000'000;

/// A body held by the chain: it follows `mount_link` at the grasp transform.
struct AttachedBody {
  std::vector<std::uint64_t> ignored_gripper_links;
  std::uint64_t body_link = 0;
  std::uint64_t mount_link = 0;
  /// The grasp in the engine's convention (mount frame → body frame): E = R_gᵀ, r = t_g.
  velkora_math::spatial::transform::PluckerTransform grasp;
};

class CollisionQueryPlan {
public:
  /// Affected links: every chain link and all their descendants, ascending; their
  /// colliders; the planning broad phase for them; no attachment, no ignored pairs.
  CollisionQueryPlan(const tarvensim_core::model::Model& model, const tarvensim_hl::model::chain::LinkChain& chain);

  /// The affected links, plus the held body's link when it is not among them.
  const std::vector<std::uint64_t>& affected_links() const { return links_; }
  const std::vector<std::uint64_t>& chain_collider_indices() const { return chain_colliders_; }
  const std::optional<AttachedBody>& attachment() const { return attachment_; }
  const PairSet& excluded_pairs() const { return excluded_pairs_; }
  const PairSet& ignored_pairs() const { return ignored_pairs_; }
  const std::shared_ptr<const tarvensim_broadphase::broad_phase::ExecuteBroadPhase>& broad_phase() const {
    return broad_phase_;
  }

  /// Holds `body_name` at `grasp_offset` from `mount_link_name`, ignoring its pairs
  /// with the colliders of `ignored_gripper_link_names`; replaces any earlier
  /// attachment. Names resolve in that order; the first unknown (or mocap) name is
  /// returned and nothing changes. The grasp quaternion is used unnormalised.
  Expected attach_body(const tarvensim_core::model::Model& model, const std::string& body_name,
                       const std::string& mount_link_name, std::span<const std::string> ignored_gripper_link_names,
                       const tarvensim_hl::model::Pose& grasp_offset);
  void detach_body(const tarvensim_core::model::Model& model);
  /// Ignores every pair of a collider of the named bodies with a chain collider (as
  /// the chain colliders are now). An unknown name keeps the earlier exclusions; an
  /// empty list clears them.
  Expected set_excluded_bodies(const tarvensim_core::model::Model& model, std::span<const std::string> names);
  void clear_excluded_bodies(const tarvensim_core::model::Model& model);
  /// After an attachment change: colliders, broad phase and ignored pairs for the
  /// current links (the excluded pairs stay as they are).
  void rebuild_for_current_attachment(const tarvensim_core::model::Model& model);
  /// Ignored pairs = excluded pairs + (held collider, gripper collider) pairs.
  void rebuild_ignored_pairs(const tarvensim_core::model::Model& model);

  /// Writes the chain configuration into the state and recomputes the affected
  /// links' transforms (a held body at mount × grasp); the others keep the
  /// snapshot's. Errors: foreign state, length mismatch, non-finite value.
  Expected update_transforms(const context::PlanContext& context, CollisionState& state,
                             std::span<const float> positions) const;
  /// Broad phase over the moving colliders, ignored pairs removed, narrow phase.
  std::expected<CollisionCheck, CollisionCheckerError> check_collision_inner(const context::PlanContext& context,
                                                                             CollisionState& state,
                                                                             std::span<const float> positions) const;
  /// Checks `from`, the configurations at k / n for steps n = max(ceil(distance /
  /// resolution), 1) and `to`, stopping at the first collision. More than
  /// `kMaxMotionSteps` steps is an error before any check.
  std::expected<MotionCheck, CollisionCheckerError> check_motion_in_space_with_state(
      const context::PlanContext& context, CollisionState& state, std::span<const float> from,
      std::span<const float> to, const state_space::JointSpace& space, float resolution) const;
  /// World pose of the chain's end effector at `positions`.
  std::expected<tarvensim_hl::model::Pose, CollisionCheckerError> end_effector_pose_with_state(
      const context::PlanContext& context, CollisionState& state, std::span<const float> positions) const;
  /// The snapshot's world transform of the chain's base body's parent (identity for none).
  velkora_math::spatial::transform::PluckerTransform chain_base_transform_with_state(
      const context::PlanContext& context, const CollisionState& state) const;

private:
  Expected validate_configuration(const context::PlanContext& context, std::span<const float> positions,
                                  std::uint64_t expected) const;

  std::vector<std::uint64_t> chain_links_;
  std::vector<std::uint64_t> links_;
  std::vector<std::uint64_t> chain_colliders_;
  std::optional<AttachedBody> attachment_;
  std::shared_ptr<const tarvensim_broadphase::broad_phase::ExecuteBroadPhase> broad_phase_;
  PairSet excluded_pairs_;
  PairSet ignored_pairs_;
};

/// Marks `link` and its descendants in `flags`, stopping at a link already marked.
void mark_subtree_affected(const std::vector<tarvensim_core::model::link::Link>& links, std::uint64_t link,
                           std::vector<bool>& flags);
/// The carrying low-level link of a named body; an unknown name, or a mocap body
/// ("{} (mocap bodies cannot be attached)"), is an unknown-body error.
std::expected<std::uint64_t, CollisionCheckerError> resolve_low_link_index(const tarvensim_core::model::Model& model,
                                                                           const std::string& name);
/// The colliders of `links`, link by link, each in the scene's order.
std::vector<std::uint64_t> compute_chain_collider_indices(const tarvensim_core::model::Model& model,
                                                          std::span<const std::uint64_t> links);

}  // namespace motion_planner::collision_checker
