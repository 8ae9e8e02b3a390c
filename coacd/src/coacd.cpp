// The flat C entry points: input checks, conversion, and ownership of the returned arrays.

#include "coacd/coacd.h"

#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "decompose.hpp"
#include "log_level.hpp"
#include "params.hpp"

namespace {

using coacd::Mesh;

// The message argument is built before the call even when the check passes, so it must not read
// through a pointer that the same check is testing.
void require(bool ok, const std::string& message) {
  if (!ok) throw std::invalid_argument(message);
}

// Copies the caller's arrays into a Mesh of its own, so no pointer into caller memory is kept. The
// order of checks matters: the null test on input comes before its fields are read, and both array
// pointers are tested before the loops read them.
Mesh read_input(const CoACD_Mesh* input) {
  require(input != nullptr, "input mesh is null");
  require(input->vertices_count > 0, "input mesh has no vertices");
  require(input->triangles_count > 0, "input mesh has no triangles");
  require(input->vertices_ptr != nullptr, "vertices_count > 0 but vertices_ptr is null");
  require(input->triangles_ptr != nullptr, "triangles_count > 0 but triangles_ptr is null");
  // INT_MAX / 3 is 715,827,882. Below that cap a vertex count, and three times a triangle count,
  // still fit the int indices used by Mesh.
  constexpr auto kMaxCount = static_cast<std::uint64_t>(std::numeric_limits<int>::max()) / 3;
  require(input->vertices_count <= kMaxCount, fmt::format("vertices_count {} is too large", input->vertices_count));
  require(input->triangles_count <= kMaxCount,
          fmt::format("triangles_count {} is too large", input->triangles_count));
  Mesh mesh;
  mesh.vertices.reserve(input->vertices_count);
  for (std::uint64_t i = 0; i < input->vertices_count; ++i) {
    const double* p = input->vertices_ptr + 3 * i;
    // One NaN or infinity would enter the vertex mean that decompose subtracts and so reach every
    // coordinate.
    require(std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]),
            fmt::format("vertex {} has a non-finite coordinate", i));
    mesh.vertices.emplace_back(p[0], p[1], p[2]);
  }
  // The narrowing loses nothing because the count was capped above.
  const auto vertex_count = static_cast<int>(input->vertices_count);
  mesh.triangles.reserve(input->triangles_count);
  for (std::uint64_t i = 0; i < input->triangles_count; ++i) {
    const int* t = input->triangles_ptr + 3 * i;
    for (int k = 0; k < 3; ++k) {
      // Indices are signed, so both ends are tested: with 8 vertices, 0 to 7 pass while -1 and 8
      // throw. The mesh functions index vertices without checking again.
      require(t[k] >= 0 && t[k] < vertex_count,
              fmt::format("triangle {} has index {} out of bounds for {} vertices", i, t[k], vertex_count));
    }
    mesh.triangles.push_back({t[0], t[1], t[2]});
  }
  return mesh;
}

coacd::PreprocessMode preprocess_mode_of(int mode) {
  switch (mode) {
    case preprocess_auto:
      return coacd::PreprocessMode::Auto;
    case preprocess_on:
      return coacd::PreprocessMode::On;
    case preprocess_off:
      return coacd::PreprocessMode::Off;
    default:
      throw std::invalid_argument(fmt::format("preprocess_mode must be 0 (auto), 1 (on) or 2 (off), got {}", mode));
  }
}

bool box_mode_of(int apx_mode) {
  require(apx_mode == apx_ch || apx_mode == apx_box,
          fmt::format("apx_mode must be 0 (convex hulls) or 1 (boxes), got {}", apx_mode));
  return apx_mode == apx_box;
}

/// One output record; its arrays are released by CoACD_freeMeshArray.
CoACD_Mesh to_record(const Mesh& mesh) {
  // Each array stays in a unique_ptr until both exist, so the vertices are freed if allocating the
  // triangles throws.
  auto vertices = std::make_unique<double[]>(3 * mesh.vertices.size());
  for (std::size_t i = 0; i < mesh.vertices.size(); ++i) {
    for (int k = 0; k < 3; ++k) vertices[3 * i + k] = mesh.vertices[i][k];
  }
  auto triangles = std::make_unique<int[]>(3 * mesh.triangles.size());
  for (std::size_t i = 0; i < mesh.triangles.size(); ++i) {
    for (int k = 0; k < 3; ++k) triangles[3 * i + k] = mesh.triangles[i][static_cast<std::size_t>(k)];
  }
  // The counts are vertices and triangles, not array lengths: a tetrahedron gives 4 and 4 for
  // arrays of 12 doubles and 12 ints.
  return CoACD_Mesh{vertices.release(), mesh.vertices.size(), triangles.release(), mesh.triangles.size()};
}

}  // namespace

extern "C" CoACD_MeshArray CoACD_run(const CoACD_Mesh* input, double threshold, int max_convex_hull,
                                     int preprocess_mode, int prep_resolution, int sample_resolution, int mcts_nodes,
                                     int mcts_iteration, int mcts_max_depth, bool pca, bool merge, bool decimate,
                                     int max_ch_vertex, bool extrude, double extrude_margin, int apx_mode,
                                     unsigned int seed, bool real_metric) {
  // The two mode conversions throw here, so a bad mode is reported before the mesh is looked at.
  const coacd::Params params{.threshold = threshold,
                             .max_convex_hull = max_convex_hull,
                             .preprocess_mode = preprocess_mode_of(preprocess_mode),
                             .prep_resolution = prep_resolution,
                             .sample_resolution = sample_resolution,
                             .mcts_nodes = mcts_nodes,
                             .mcts_iteration = mcts_iteration,
                             .mcts_max_depth = mcts_max_depth,
                             .pca = pca,
                             .merge = merge,
                             .decimate = decimate,
                             .max_ch_vertex = max_ch_vertex,
                             .extrude = extrude,
                             .extrude_margin = extrude_margin,
                             .box_mode = box_mode_of(apx_mode),
                             .seed = seed,
                             .real_metric = real_metric};
  // Must come before decompose, which relies on valid parameters.
  coacd::validate(params);
  const std::vector<Mesh> parts = coacd::decompose(read_input(input), params);

  // The trailing parentheses zero every record, which the cleanup below depends on when only some
  // of them were filled.
  CoACD_MeshArray out{new CoACD_Mesh[parts.size()](), parts.size()};
  try {
    for (std::size_t i = 0; i < parts.size(); ++i) out.meshes_ptr[i] = to_record(parts[i]);
  } catch (...) {
    // If the third of five parts fails, the first two records are freed and the other three still
    // hold null, on which delete[] does nothing.
    CoACD_freeMeshArray(out);
    throw;
  }
  return out;
}

// The struct comes by value, so the caller's copy keeps its old pointers and must not be passed in
// again. Deletes with delete[], matching the array forms of new in to_record and CoACD_run.
extern "C" void CoACD_freeMeshArray(CoACD_MeshArray arr) {
  if (arr.meshes_ptr == nullptr) return;
  for (std::uint64_t i = 0; i < arr.meshes_count; ++i) {
    delete[] arr.meshes_ptr[i].vertices_ptr;
    delete[] arr.meshes_ptr[i].triangles_ptr;
  }
  delete[] arr.meshes_ptr;
}

extern "C" void CoACD_setLogLevel(const char* level) {
  // Has to precede the call below, as building a string_view from a null pointer is undefined.
  if (level == nullptr) throw std::invalid_argument("log level is null");
  coacd::set_log_level(level);
}
