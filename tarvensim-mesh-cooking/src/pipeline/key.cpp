#include "tarvensim_mesh_cooking/pipeline/key.hpp"

#include <bit>
#include <cmath>

namespace tarvensim_mesh_cooking::pipeline::key {

std::expected<MeshScaleKey, NonFiniteScale> mesh_scale_key(const std::optional<Eigen::Vector3f>& scale) {
  if (!scale) return MeshScaleKey{};
  if (!scale->allFinite()) return std::unexpected(NonFiniteScale{*scale});
  if (*scale == Eigen::Vector3f::Ones()) return MeshScaleKey{};
  MeshScaleKey key{MeshScaleKey::Kind::Scaled, {}};
  // Adding +0.0 turns −0.0 into +0.0 and leaves every other value as it is.
  for (int axis = 0; axis < 3; ++axis) key.bits[axis] = std::bit_cast<std::uint32_t>((*scale)[axis] + 0.0f);
  return key;
}

}  // namespace tarvensim_mesh_cooking::pipeline::key
