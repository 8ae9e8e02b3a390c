#pragma once

// The whole decomposition: preprocessing, cutting, merging and shaping of the hulls.

#include <vector>

#include "mesh.hpp"
#include "params.hpp"

namespace coacd {

/// Convex parts of `input` (a triangle mesh with valid indices and finite coordinates),
/// each a closed, outward-facing convex triangle mesh. Throws std::invalid_argument when
/// the mesh has no triangle of positive area or encloses no volume. `params` must be valid.
std::vector<Mesh> decompose(const Mesh& input, const Params& params);

}  // namespace coacd
