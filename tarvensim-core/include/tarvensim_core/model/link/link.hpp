#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "tarvensim_core/model/absent_index.hpp"
#include "velkora_math/spatial/transform.hpp"

namespace tarvensim_core::model::link {

/// A link of the multibody tree. Link 0 is the fixed world link; every other link
/// has exactly one joint and a parent with a lower index.
struct Link {
  /// Empty only for the world link.
  std::optional<std::uint64_t> parent;
  /// Child links, in the order they were added.
  std::vector<std::uint64_t> children;
  /// Colliders attached to this link.
  std::vector<std::uint64_t> colliders;
  /// Parent link's frame to this link's joint frame at zero joint motion.
  velkora_math::spatial::transform::PluckerTransform joint_frame;
  /// Index of the link's joint; absent for the world link.
  std::uint64_t joint = kAbsentIndex;
  /// The link was given no inertia; it contributes no force in the bias-force pass.
  bool is_virtual = false;
};

}  // namespace tarvensim_core::model::link
