#pragma once

// `<asset>` sections to the scene descriptor's asset catalogue and the table of models
// that `<attach>` can graft.

#include <utility>
#include <vector>

#include "mjcf2vsd/common.hpp"
#include "mjcf2vsd/compile/body/attach.hpp"
#include "mjcf2vsd/context.hpp"
#include "mjcf_parser/elements/asset.hpp"
#include "velkora_scene_descriptor/assets.hpp"

namespace mjcf2vsd::compile::assets {

/// One `<mesh>` as a mesh asset (path or inline data, reference transform, cooking policy).
common::Result<velkora_scene_descriptor::mesh::MeshAsset> compile(const mjcf_parser::model::Mesh& mesh);

/// One `<material>`; a colour component outside [0, 1] is a compile error.
common::Result<velkora_scene_descriptor::visuals::Material> compile(const mjcf_parser::model::Material& material);

/// Sections in document order; within each: meshes, textures, materials, height fields,
/// Gaussian clouds, models. Lidar assets are not compiled here. A later entry of a name
/// replaces an earlier one (meshes excepted: their names are unique).
common::Result<std::pair<velkora_scene_descriptor::assets::AssetSpecs, context::AttachModels>> compile(
    const std::vector<mjcf_parser::model::Asset>& sections, const context::WorldContext& context,
    const body::attach::ModelFileCompiler& compile_file);

}  // namespace mjcf2vsd::compile::assets
