#pragma once

// The text of a convex-part file: every part of every mesh of one source file, as OBJ
// objects or ASCII STL solids ("\n" line ends, numbers in shortest round-trip
// positional form).

#include <cstddef>
#include <span>
#include <string>

#include "tarvensim_coacd/convex_mesh_part.hpp"

namespace tarvensim_coacd::bake {

/// A decomposed mesh waiting to be written.
struct PendingMeshOutput {
  std::string name;
  DecomposeResult result;
  /// Position of the mesh's report in its file report.
  std::size_t report_index = 0;
};

/// "{mesh}_convex" for the first part, "{mesh}_convex_{k}" for part k ≥ 1.
std::string part_name(const std::string& mesh_name, std::size_t part);

/// Per part "o" and "g" lines with its name, its "v x y z" lines and its "f a b c"
/// lines with 1-based indices counted over the whole file.
std::string parts_obj_text(std::span<const PendingMeshOutput> meshes);

/// Per part one solid named like the OBJ object, one facet per triangle with the unit
/// normal of (b − a) × (c − a) (0 0 0 when that has no usable length).
std::string parts_stl_text(std::span<const PendingMeshOutput> meshes);

}  // namespace tarvensim_coacd::bake
