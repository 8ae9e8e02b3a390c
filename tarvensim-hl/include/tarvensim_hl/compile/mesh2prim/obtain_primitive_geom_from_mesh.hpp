#pragma once

// Primitive geoms that name a mesh become the primitive of their kind that bounds it.

#include <expected>

#include "tarvensim_hl/vsd2model/compile_error.hpp"
#include "tarvensim_mesh_cooking/pipeline/source.hpp"
#include "velkora_scene_descriptor/multibody/hierarchy.hpp"

namespace tarvensim_hl::compile::mesh2prim {

/// Every sphere, capsule, cylinder, box or ellipsoid geom with a `mesh` (bodies' links
/// first, then world-level geoms) loses its mesh and mesh scale, is moved from mesh
/// space to geom space (source position subtracted, orientation q ⊗ r⁻¹ for source
/// rotation r), gets the size of its shape fitted to the box of the source's meshes
/// scaled by geom scale × source scale, and moves by that box's centre. Fails with
/// "Mesh not found in assets: {}" for an unknown mesh and "Mesh has no vertices, cannot
/// compute primitive shape: unknown mesh" for a source without meshes; geoms handled
/// before the failure stay changed.
std::expected<void, vsd2model::CompileError> obtain_primitive_geom_from_mesh(
    velkora_scene_descriptor::multibody::hierarchy::Hierarchy& hierarchy,
    const tarvensim_mesh_cooking::pipeline::source::CanonicalMeshSet& meshes);

}  // namespace tarvensim_hl::compile::mesh2prim
