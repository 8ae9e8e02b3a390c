#pragma once

// Whole MJCF models used as assets (`<asset><model>`) and their grafting into the body
// tree (`<attach>`).

#include <filesystem>
#include <functional>
#include <string>
#include <utility>

#include "mjcf2vsd/common.hpp"
#include "mjcf2vsd/context.hpp"
#include "mjcf_parser/elements/asset.hpp"
#include "mjcf_parser/elements/body.hpp"
#include "velkora_scene_descriptor/world.hpp"

namespace mjcf2vsd::compile::body::attach {

/// Compiles one MJCF file as a separate model through the compile's loader and include
/// checker (the entry point that compiles a file is passed in by the caller, so the
/// nested compile shares them).
using ModelFileCompiler =
    std::function<common::Result<velkora_scene_descriptor::World>(const std::filesystem::path&, const context::WorldContext&)>;

/// A `<model>` asset: the file (relative to the compiled file's directory) compiled as
/// its own model, its asset paths re-based on the directory of `file` as written, named
/// by `name`, else by the model's own name.
common::Result<std::pair<std::string, velkora_scene_descriptor::World>> compile(
    const mjcf_parser::model::Model& model, const context::WorldContext& context, const ModelFileCompiler& compile_file);

/// An `<attach>`: the whole model, or the subtree under `body`, with every name (assets
/// included) prefixed by `prefix`, as a fragment of the tree.
common::Result<velkora_scene_descriptor::World> compile(const mjcf_parser::model::Attach& attach,
                                                        const context::TreeContext& context);

}  // namespace mjcf2vsd::compile::body::attach
