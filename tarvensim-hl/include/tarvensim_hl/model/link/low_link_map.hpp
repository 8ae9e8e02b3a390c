#pragma once

// Where a user link ended up in the low-level scene.

#include <cstdint>
#include <optional>

#include "velkora_math/spatial/transform.hpp"

namespace tarvensim_hl::model::link {

enum class LowLinkKind : std::uint8_t {
  /// Carried by low-level links (link 0, the world, for a link merged into it).
  Articulated = 0,
  Mocap = 1,
};

struct LowLinkMap {
  LowLinkKind kind = LowLinkKind::Articulated;
  /// First low-level link built for the user link, or its mocap index.
  std::uint64_t first = 0;
  /// Number of low-level links built for the user link (1 for a mocap).
  std::uint64_t count = 1;
  /// The user link's frame in its carrying link's frame, when the two differ.
  /// Engine convention (carrying frame → user frame): E = Rᵀ, r = the user origin
  /// in carrying coordinates. The user link's world transform is offset * carrying.
  std::optional<velkora_math::spatial::transform::PluckerTransform> offset;

  /// The low-level link (or the mocap index) whose frame carries the user link.
  std::uint64_t carrying() const { return first + count - 1; }
};

}  // namespace tarvensim_hl::model::link
