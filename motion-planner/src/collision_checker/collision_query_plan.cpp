#include "motion_planner/collision_checker/collision_query_plan.hpp"

#include <algorithm>

#include "motion_planner/collision_checker/planning_broad_phase.hpp"
#include "tarven_utils/index_check.hpp"
#include "tarvensim_hl/model/apparent/apparent_model.hpp"

namespace motion_planner::collision_checker {

namespace {

using tarvensim_core::utils::OrderedPair;
using tarvensim_hl::model::apparent::ApparentModel;
using LowPhyScene = tarvensim_core::model::scene::LowPhyScene;

CollisionCheckerError unknown_body(std::string name) {
  return CollisionCheckerError{CollisionCheckerError::UnknownBody{std::move(name)}};
}

/// Every collider of the named link's geometries.
std::vector<std::uint64_t> body_colliders(const ApparentModel& apparent, std::uint64_t link) {
  std::vector<std::uint64_t> out;
  for (const std::uint64_t g : tarven_utils::at_checked(apparent.links, link).geoms) {
    const auto& map = tarven_utils::at_checked(apparent.geom_low_maps, g);
    for (std::uint64_t k = 0; k < map.collider_count; ++k) out.push_back(map.first_collider + k);
  }
  return out;
}

/// (x, y, z, w) to the rotation matrix by the homogeneous formula (not normalised).
Eigen::Matrix3f homogeneous_rotation(const Eigen::Quaternionf& q) {
  const float x = q.x(), y = q.y(), z = q.z(), w = q.w();
  Eigen::Matrix3f r;
  r(0, 0) = w * w + x * x - y * y - z * z;
  r(1, 1) = w * w - x * x + y * y - z * z;
  r(2, 2) = w * w - x * x - y * y + z * z;
  r(0, 1) = 2.0f * (x * y - z * w);
  r(0, 2) = 2.0f * (x * z + y * w);
  r(1, 0) = 2.0f * (x * y + z * w);
  r(1, 2) = 2.0f * (y * z - x * w);
  r(2, 0) = 2.0f * (x * z - y * w);
  r(2, 1) = 2.0f * (y * z + x * w);
  return r;
}

}  // namespace

void mark_subtree_affected(const std::vector<tarvensim_core::model::link::Link>& links, std::uint64_t link,
                           std::vector<bool>& flags) {
  tarven_utils::checked_index(link, links.size());
  if (flags.at(link)) return;
  flags[link] = true;
  for (const std::uint64_t child : links[link].children) mark_subtree_affected(links, child, flags);
}

std::expected<std::uint64_t, CollisionCheckerError> resolve_low_link_index(const tarvensim_core::model::Model& model,
                                                                           const std::string& name) {
  const auto& apparent = model.store().get<ApparentModel>();
  const auto found = apparent.link_names.find(name);
  if (found == apparent.link_names.end()) return std::unexpected(unknown_body(name));
  const auto& map = tarven_utils::at_checked(apparent.low_link_maps, found->second);
  if (map.kind == tarvensim_hl::model::link::LowLinkKind::Mocap) {
    return std::unexpected(unknown_body(name + " (mocap bodies cannot be attached)"));
  }
  return map.carrying();
}

std::vector<std::uint64_t> compute_chain_collider_indices(const tarvensim_core::model::Model& model,
                                                          std::span<const std::uint64_t> links) {
  const auto& scene = model.store().get<LowPhyScene>();
  std::vector<std::uint64_t> out;
  for (const std::uint64_t l : links) {
    const auto& colliders = tarven_utils::at_checked(scene.links, l).colliders;
    out.insert(out.end(), colliders.begin(), colliders.end());
  }
  return out;
}

CollisionQueryPlan::CollisionQueryPlan(const tarvensim_core::model::Model& model,
                                       const tarvensim_hl::model::chain::LinkChain& chain) {
  const auto& scene = model.store().get<LowPhyScene>();
  std::vector<bool> flags(scene.links.size(), false);
  for (const std::uint64_t l : chain.low_links) mark_subtree_affected(scene.links, l, flags);
  for (std::uint64_t l = 0; l < flags.size(); ++l) {
    if (flags[l]) chain_links_.push_back(l);
  }
  links_ = chain_links_;
  chain_colliders_ = compute_chain_collider_indices(model, links_);
  broad_phase_ = build_planning_broadphase_algorithm(model, links_);
}

Expected CollisionQueryPlan::attach_body(const tarvensim_core::model::Model& model, const std::string& body_name,
                                         const std::string& mount_link_name,
                                         std::span<const std::string> ignored_gripper_link_names,
                                         const tarvensim_hl::model::Pose& grasp_offset) {
  const auto body = resolve_low_link_index(model, body_name);
  if (!body) return std::unexpected(body.error());
  const auto mount = resolve_low_link_index(model, mount_link_name);
  if (!mount) return std::unexpected(mount.error());
  AttachedBody attached{{}, *body, *mount, {}};
  for (const std::string& name : ignored_gripper_link_names) {
    const auto link = resolve_low_link_index(model, name);
    if (!link) return std::unexpected(link.error());
    attached.ignored_gripper_links.push_back(*link);
  }
  attached.grasp = {homogeneous_rotation(grasp_offset.rotation).transpose(), grasp_offset.position};
  attachment_ = std::move(attached);
  rebuild_for_current_attachment(model);
  return {};
}

void CollisionQueryPlan::detach_body(const tarvensim_core::model::Model& model) {
  attachment_.reset();
  rebuild_for_current_attachment(model);
}

Expected CollisionQueryPlan::set_excluded_bodies(const tarvensim_core::model::Model& model,
                                                 std::span<const std::string> names) {
  const auto& apparent = model.store().get<ApparentModel>();
  PairSet pairs;
  for (const std::string& name : names) {
    const auto found = apparent.link_names.find(name);
    if (found == apparent.link_names.end()) return std::unexpected(unknown_body(name));
    for (const std::uint64_t i : body_colliders(apparent, found->second)) {
      for (const std::uint64_t u : chain_colliders_) {
        if (i != u) pairs.insert(OrderedPair::from({i, u}));
      }
    }
  }
  excluded_pairs_ = std::move(pairs);
  rebuild_ignored_pairs(model);
  return {};
}

void CollisionQueryPlan::clear_excluded_bodies(const tarvensim_core::model::Model& model) {
  excluded_pairs_.clear();
  rebuild_ignored_pairs(model);
}

void CollisionQueryPlan::rebuild_for_current_attachment(const tarvensim_core::model::Model& model) {
  links_ = chain_links_;
  if (attachment_ && std::find(links_.begin(), links_.end(), attachment_->body_link) == links_.end()) {
    links_.push_back(attachment_->body_link);
  }
  chain_colliders_ = compute_chain_collider_indices(model, links_);
  broad_phase_ = build_planning_broadphase_algorithm(model, links_);
  rebuild_ignored_pairs(model);
}

void CollisionQueryPlan::rebuild_ignored_pairs(const tarvensim_core::model::Model& model) {
  PairSet pairs = excluded_pairs_;
  if (attachment_) {
    const auto& scene = model.store().get<LowPhyScene>();
    for (const std::uint64_t f : tarven_utils::at_checked(scene.links, attachment_->body_link).colliders) {
      for (const std::uint64_t g : attachment_->ignored_gripper_links) {
        for (const std::uint64_t r : tarven_utils::at_checked(scene.links, g).colliders) {
          if (f != r) pairs.insert(OrderedPair::from({f, r}));
        }
      }
    }
  }
  ignored_pairs_ = std::move(pairs);
}

}  // namespace motion_planner::collision_checker
