#pragma once

// The COLLADA importer (assimp) behind the DAE reader.

#include "collada_scene.hpp"

#include <expected>
#include <string>

namespace common_compiler::mesh {

/// The geometry instances of a COLLADA document in node order (depth first, parents
/// before children) as the importer reads them, coordinates as the document writes them
/// (no up-axis rotation), primitives triangulated. Fails with the whole message: the
/// importer's own error after "{quoted}: ", or "Mesh count{n} is not equal to material
/// count{m} in dae file {quoted}". Runs the importer in this process: the DAE reader runs
/// it in the importer's own program (collada_importer_main.cpp).
std::expected<ColladaScene, std::string> import_collada(const std::string& text, const std::string& quoted);

}  // namespace common_compiler::mesh
