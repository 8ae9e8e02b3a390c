#pragma once

// The cooked convex hulls of a compile as run-time collision hulls with polygon faces.

#include <expected>
#include <string>

#include "tarvensim_collision/low/model/complex_low_collision_shapes.hpp"
#include "tarvensim_mesh_cooking/pipeline/artifact.hpp"

namespace tarvensim_collision::low::model {

/// Builds every cooked hull, in order, into the convex-hull set of `shapes` and appends
/// its shape id to `convex_hull_ids`, so cooked hull i is run-time hull i. A hull's
/// faces are those of the convex hull of its vertices (`hull_faces`); a hull that has
/// none (its vertices span no volume) keeps its own triangles
/// (`build_hull_from_convex_mesh`).
/// A hull that cannot be built fails with "failed to create backend convex hull of mesh
/// {name}: {}", the mesh whose cooking made it and the construction error ("Degenerate"),
/// or without the mesh where no usage lists the hull; one built with a state other than
/// success is kept with the warning "backend convex hull construction returned
/// non-success state: {}".
std::expected<void, std::string> add_prepared_convex_hulls(
    ComplexLowCollisionShapes& shapes, const tarvensim_mesh_cooking::pipeline::artifact::PreparedCollisionArtifacts& cooked);

}  // namespace tarvensim_collision::low::model
