#pragma once

// What a contact test writes for the four pairs of one chunk: up to four contact
// slots per lane and one normal per lane. Every field is four lanes wide; lane i
// belongs to pair i of the chunk. A slot holds a contact for lane i exactly when its
// exists mask is set in lane i.

#include <array>
#include <cstdint>

#include "phys_collision/wide/f32x4.hpp"
#include "phys_collision/wide/vec3x4.hpp"

namespace phys_collision::convex_contact_manifold {

/// Four unsigned 32-bit lanes (feature ids).
using U32x4 = std::array<std::uint32_t, 4>;

/// The default value is zero everywhere with normal (1, 0, 0) in every lane.
struct Convex4ContactManifoldWide {
  /// Contact point per slot, measured from A's position, in world axes.
  std::array<wide::Vec3x4, 4> offsets;
  /// Penetration depth per slot; negative for a separation.
  std::array<wide::F32x4, 4> depths{};
  std::array<U32x4, 4> feature_ids{};
  std::array<wide::M32x4, 4> contact_exists{};
  /// Unit normal per lane, pointing from B towards A.
  wide::Vec3x4 normal{wide::F32x4::splat(1.0f), wide::F32x4(), wide::F32x4()};

  /// The offsets cleared slot by slot, a 16-byte store each: a task makes a manifold for
  /// every batch it tests, and a clear of the whole 192-byte block costs more to start
  /// than these few stores.
  Convex4ContactManifoldWide() {
    offsets[0] = {};
    offsets[1] = {};
    offsets[2] = {};
    offsets[3] = {};
  }

  /// Clears the exists masks of all four slots.
  void clear_exists() { contact_exists = {}; }
};

}  // namespace phys_collision::convex_contact_manifold
