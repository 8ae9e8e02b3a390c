#pragma once

// A piece of the input during decomposition, with its hull and concavity.

#include <optional>
#include <random>
#include <vector>

#include "hull.hpp"
#include "mesh.hpp"
#include "plane_cut.hpp"

namespace coacd {

/// What every stage needs to score a part.
struct ScoreSettings {
  int samples = 1;        // points drawn on each surface per concavity estimate
  double threshold = 0.0; // concavity accepted as convex, in mesh units
};

struct Part {
  Mesh mesh;
  double volume = 0.0;
  Box box;
  Hull hull;
  double concavity = 0.0;
  /// The cut planes this part touches, each normal pointing out of the part.
  std::vector<Plane> cuts;
};

/// Scores `mesh` as a part; empty when it has no volume or no proper hull.
std::optional<Part> make_part(Mesh mesh, double volume, std::vector<Plane> cuts, const ScoreSettings& settings);

/// Cuts `part` by `plane` into its two scored sides; empty when a side is missing or flat.
std::optional<std::pair<Part, Part>> split_part(const Part& part, const Plane& plane, const ScoreSettings& settings);

/// The union of two parts as one part: meshes side by side, volumes added, and the cut
/// planes they share (with opposite normals) dropped as interior.
std::optional<Part> merge_pair(const Part& a, const Part& b, const ScoreSettings& settings);

}  // namespace coacd
