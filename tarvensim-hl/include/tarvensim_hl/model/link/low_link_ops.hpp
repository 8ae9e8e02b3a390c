#pragma once

// What every link operation asks of a link's low-level map.

#include <cstdint>

#include <Eigen/Core>

#include "tarvensim_hl/model/link/low_link_map.hpp"

namespace tarvensim_hl::model::link {

/// The entry of a world's global transforms that carries the user link:
/// first + count − 1 for a link; low_link_count + mocap index for a mocap body.
inline std::uint64_t carrying_index(const LowLinkMap& map, std::uint64_t low_link_count) {
  return map.kind == LowLinkKind::Mocap ? low_link_count + map.first : map.carrying();
}

/// A point of the user link's frame in the carrying low-level link's frame:
/// R_O·p + t_O with the offset O, p itself without one.
inline Eigen::Vector3f transform_point_to_low(const LowLinkMap& map, const Eigen::Vector3f& p) {
  if (!map.offset) return p;
  return map.offset->rotation.transpose() * p + map.offset->translation;
}

}  // namespace tarvensim_hl::model::link
