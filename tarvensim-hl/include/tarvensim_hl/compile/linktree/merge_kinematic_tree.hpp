#pragma once

// Folding links without joints into the link (or the world) they are welded to.

#include <cstdint>
#include <span>
#include <variant>
#include <vector>

#include "tarvensim_hl/model/apparent/apparent_model.hpp"
#include "tarvensim_hl/model/pose.hpp"
#include "velkora_math/spatial/spatial_inertia.hpp"

namespace tarvensim_hl::compile::linktree {

/// A geometry with its pose in the frame of the link (or world) that now carries it.
struct GeomMergeResult {
  velkora_scene_descriptor::multibody::geom::Geometry geometry;
  std::uint64_t geom_index = 0;
};

/// A link that stays, with its accumulated inertia and carried geometries.
struct MergableLinkAttrs {
  velkora_math::spatial::spatial_inertia::RigidBodyInertia inertia;
  std::vector<GeomMergeResult> geoms;
};

/// A link folded into `target` (a user link when `into_link`, else the world);
/// `relative` is its pose in the target's frame (in the world for the world).
struct MergedLink {
  bool into_link = false;
  std::uint64_t target = 0;
  model::Pose relative;
};

using LinkMergeResult = std::variant<MergableLinkAttrs, MergedLink>;

struct KinematicTreeMergeResult {
  std::vector<LinkMergeResult> links;
  /// World-level geometries and those of links merged into the world, with world poses.
  std::vector<GeomMergeResult> static_geoms;
};

/// A link's target is itself when it has joints; otherwise its parent's target; a
/// root without joints stays when its body is a floating base, joint-type or mocap
/// body, and goes to the world otherwise. A merged link hands its geometries
/// (re-expressed by the relative pose) and its inertia (the rigid union) to a link
/// target; a world target takes the geometries and drops the inertia. Links are
/// folded from last to first.
KinematicTreeMergeResult merge_kinematic_tree(
    const model::apparent::ApparentModel& apparent, std::span<const model::Pose> link_world_poses,
    std::span<const velkora_math::spatial::spatial_inertia::RigidBodyInertia> link_inertias);

}  // namespace tarvensim_hl::compile::linktree
