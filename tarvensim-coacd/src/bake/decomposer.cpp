/*
 * Builds the settings for offline runs and flattens the typed decomposition error into plain text,
 * so a caller that gets a result can rely on at least one part.
 */
#include "tarvensim_coacd/bake/decomposer.hpp"

#include <fmt/format.h>

#include "tarvensim_coacd/decompose.hpp"

namespace tarvensim_coacd::bake {

CoACDConfig bake_config(double threshold, std::int32_t max_convex_hull) {
  CoACDConfig config;
  config.threshold = threshold;
  config.max_convex_hull = max_convex_hull;
  return config;
}

std::expected<DecomposeResult, std::string> decompose_mesh_data(const MeshData& mesh, const CoACDConfig& config) {
  auto result = decompose_convex(mesh, config);
  if (!result) return std::unexpected(fmt::format("CoACD decomposition failed: {}", result.error().message()));
  if (result->parts.empty()) return std::unexpected(std::string("CoACD produced no convex parts"));
  // Moves the part lists out of the local result instead of copying them.
  return std::move(*result);
}

}  // namespace tarvensim_coacd::bake
