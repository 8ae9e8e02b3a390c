/*
 * Folds links without joints into an ancestor that stays, or into the world, and carries their
 * inertia and geometries along. Every link starts as a MergableLinkAttrs entry with its own
 * inertia and geometries. merge_targets then settles where each link ends up, and a last-to-first
 * pass replaces the folded entries with MergedLink records. Geometries without an owner, or folded
 * into the world, end in static_geoms.
 */
#include "tarvensim_hl/compile/linktree/merge_kinematic_tree.hpp"

#include <optional>

#include "tarven_utils/fault.hpp"

namespace tarvensim_hl::compile::linktree {

namespace apparent = model::apparent;
using velkora_math::spatial::spatial_inertia::RigidBodyInertia;

namespace {

// The largest 64-bit value, so it cannot equal the index of a stored link.
constexpr std::uint64_t kWorld = ~std::uint64_t{0};

/// Per link, the user link it ends up in (itself when it stays), or kWorld. Parents
/// precede children, so one forward pass settles every target.
std::vector<std::uint64_t> merge_targets(const apparent::ApparentModel& model) {
  std::vector<std::uint64_t> targets(model.links.size(), kWorld);
  for (std::uint64_t i = 0; i < model.links.size(); ++i) {
    const apparent::ApparentLink& link = model.links[i];
    if (link.joints) {
      targets[i] = i;
    } else if (link.parent) {
      // The parent's target is already final, so whole runs collapse at once: if link 1 has joints
      // and 2 and 3 hang below it without any, all three get target 1. A parent stored after its
      // child would still read as kWorld here.
      targets[i] = targets.at(*link.parent);
    } else {
      const apparent::ApparentBody& body = model.bodies.at(link.body);
      // The whole `||` expression is the condition: a root without joints stays if its body is not
      // Fixed or is mocap, and goes to the world otherwise.
      targets[i] = body.kind != apparent::BodyKind::Fixed || body.mocap ? i : kWorld;
    }
  }
  return targets;
}

void re_express(std::vector<GeomMergeResult>& geoms, const model::Pose& relative) {
  for (GeomMergeResult& g : geoms) {
    g.geometry.position = relative.apply(g.geometry.position);
    g.geometry.orientation = relative.rotation * g.geometry.orientation;
  }
}

/// The inertia of a link expressed in the frame where the link stands at `relative`.
RigidBodyInertia to_target_frame(const RigidBodyInertia& inertia, const model::Pose& relative) {
  return relative.to_plucker().inverse().transform_inertia(inertia);
}

// Plain sums hold only when both inertias use the same frame and origin, so the part must go
// through to_target_frame first.
void add_inertia(RigidBodyInertia& into, const RigidBodyInertia& part) {
  into.mass += part.mass;
  into.first_moment += part.first_moment;
  into.inertia += part.inertia;
}

}  // namespace

// `poses` and `inertias` are indexed by link and need an entry for each one; the poses must share
// one world frame.
KinematicTreeMergeResult merge_kinematic_tree(const apparent::ApparentModel& model,
                                              std::span<const model::Pose> poses,
                                              std::span<const RigidBodyInertia> inertias) {
  KinematicTreeMergeResult result;
  result.links.reserve(model.links.size());
  for (std::uint64_t i = 0; i < model.links.size(); ++i) result.links.emplace_back(MergableLinkAttrs{inertias[i], {}});

  for (std::uint64_t g = 0; g < model.geoms.size(); ++g) {
    const apparent::ApparentGeometry& geom = model.geoms[g];
    // The index g travels with the copy, so a geometry can still be traced to model.geoms after it
    // changes lists.
    GeomMergeResult copy{geom.geometry, g};
    if (geom.owner) {
      std::get<MergableLinkAttrs>(result.links.at(*geom.owner)).geoms.push_back(std::move(copy));
    } else {
      result.static_geoms.push_back(std::move(copy));
    }
  }

  const std::vector<std::uint64_t> targets = merge_targets(model);
  for (std::uint64_t i = model.links.size(); i-- > 0;) {
    const std::uint64_t target = targets[i];
    if (target == i) continue;
    const bool into_link = target != kWorld;
    // The pose of link i as seen from its target. With pure translations, a target at (1,0,0) and
    // a link at (1,0,2) give (0,0,2). For the world the link's own pose already serves.
    const model::Pose relative = into_link ? poses[target].inverse() * poses[i] : poses[i];

    auto* attrs = std::get_if<MergableLinkAttrs>(&result.links[i]);
    if (attrs == nullptr) tarven_utils::fault("invalid merge result");
    // The attributes are moved out first because the next assignment replaces the variant that
    // `attrs` points into.
    MergableLinkAttrs taken = std::move(*attrs);
    result.links[i] = MergedLink{into_link, into_link ? target : 0, relative};
    re_express(taken.geoms, relative);

    std::vector<GeomMergeResult>* destination = &result.static_geoms;
    if (into_link) {
      // A target is a link that maps to itself, so this loop never turns its entry into a
      // MergedLink.
      auto* target_attrs = std::get_if<MergableLinkAttrs>(&result.links.at(target));
      if (target_attrs == nullptr) tarven_utils::fault("failed to convert to stay variant");
      // Only a link target takes up inertia; for links folded into the world it is dropped.
      add_inertia(target_attrs->inertia, to_target_frame(taken.inertia, relative));
      destination = &target_attrs->geoms;
    }
    for (GeomMergeResult& g : taken.geoms) destination->push_back(std::move(g));
  }
  return result;
}

}  // namespace tarvensim_hl::compile::linktree
