#pragma once

#include <cstdint>
#include <vector>

#include "velkora_math/spatial/transform.hpp"

namespace tarvensim_core::model::mocap {

/// A kinematically driven body outside the tree. Its world transform is entry
/// (number of links + its index) of a world's global transforms.
struct Mocap {
  std::vector<std::uint64_t> colliders;
  velkora_math::spatial::transform::PluckerTransform pose;
};

}  // namespace tarvensim_core::model::mocap
