/*
 * Takes one mesh through the whole decomposition: prepare the flat arrays, wrap them in a MeshRef,
 * run the library, and copy its output into owned parts. Each stage needs the value of the one
 * before, and its error is returned at once.
 */
#include "tarvensim_coacd/decompose.hpp"

#include <chrono>

#include "tarvensim_coacd/mesh_array.hpp"
#include "tarvensim_coacd/mesh_ref.hpp"
#include "tarvensim_coacd/native_call.hpp"

namespace tarvensim_coacd {

std::expected<DecomposeResult, CoACDError> decompose_convex(const MeshData& mesh, const CoACDConfig& config) {
  auto input = prepare_mesh_input(mesh);
  if (!input) return std::unexpected(std::move(input.error()));
  // The reference points into the buffers of `input`, which must therefore stay alive and
  // unchanged until the library call is over.
  auto ref = MeshRef::create(input->vertices, input->triangles);
  if (!ref) return std::unexpected(std::move(ref.error()));

  // The measured time includes the config check and any wait for the library lock, but not the
  // preparation or the conversion.
  const auto start = std::chrono::steady_clock::now();
  auto array = coacd_decompose(*ref, config);
  const auto elapsed = std::chrono::steady_clock::now() - start;
  if (!array) return std::unexpected(std::move(array.error()));

  // The array frees itself when `array` goes out of scope, converted or not.
  auto parts = convert_mesh_array(array->get());
  if (!parts) return std::unexpected(std::move(parts.error()));

  DecomposeResult result;
  result.parts = std::move(*parts);
  result.part_sizes.reserve(result.parts.size());
  for (const ConvexMeshPart& part : result.parts) {
    result.part_sizes.push_back({part.vertices.size(), part.triangles.size()});
  }
  result.elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed);
  result.input_vertex_count = mesh.vertices.size();
  // Counted before degenerate triangles are dropped: 12 given with 2 degenerate reports 12, though
  // the library receives 10.
  result.input_triangle_count = input->input_triangle_count;
  result.part_count = result.parts.size();
  return result;
}

}  // namespace tarvensim_coacd
