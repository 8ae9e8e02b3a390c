#pragma once

// The named model of a scene: its bodies, links, joints, geometries and floating
// bases numbered in a fixed order, with the inertia of every link.

#include <expected>

#include "tarvensim_hl/asset/mesh_model_set.hpp"
#include "tarvensim_hl/model/apparent/apparent_model.hpp"
#include "tarvensim_hl/model/link/link_modules.hpp"
#include "tarvensim_hl/vsd2model/compile_error.hpp"
#include "velkora_scene_descriptor/world.hpp"

namespace tarvensim_hl::compile::linktree {

struct ApparentModelBuild {
  model::apparent::ApparentModel model;
  model::link::ApparentLinkInertias inertias;
};

/// World-level geometries first; then body by body: a body with a free joint is a
/// floating base, one whose root has joints a joint-type body (not allowed as a
/// mocap), any other a fixed body. Links in depth-first pre-order (walked without
/// recursion). A joint-less link of a fixed body reached only through joint-less
/// links gets the zero inertia without evaluating its inertial data; every other
/// link's inertia comes from `compute_inertial_attrs` with the meshes of `meshes`
/// (failure: `InvalidInertia`).
/// Duplicate geometry, joint or link names fail with `InvalidScene` "Duplicate geom
/// name '{}' ", "Duplicate joint name '{}'", "Duplicate link id '{}'"; duplicate body
/// and floating-base names keep the later index.
std::expected<ApparentModelBuild, vsd2model::CompileError> build_apparent_model(
    const velkora_scene_descriptor::World& world, const asset::MeshModelSet& meshes);

}  // namespace tarvensim_hl::compile::linktree
