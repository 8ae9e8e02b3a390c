#pragma once

// Contacts that carry their own normal: the report of a pair whose contacts come from
// several child pairs (a shape against height-field triangles) or from sampling
// signed-distance fields. Conventions as for convex manifolds: the normal points
// from B towards A, offsets are measured from A's position, depth > 0 penetrates.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include <Eigen/Core>
#include <Eigen/Geometry>

namespace phys_collision::concave_manifold {

struct ConcaveContact {
  /// The offset of B of the manifold the contact came from.
  Eigen::Vector3f offset_b = Eigen::Vector3f::Zero();
  Eigen::Vector3f normal = Eigen::Vector3f::Zero();
  Eigen::Vector3f offset = Eigen::Vector3f::Zero();
  float depth = 0.0f;
  std::uint32_t feature_id = 0;
};

/// A contact in the frame of the shape it was found on: point, normal and depth.
struct FrameContact {
  Eigen::Vector3f point = Eigen::Vector3f::Zero();
  Eigen::Vector3f normal = Eigen::Vector3f::Zero();
  float depth = 0.0f;
};

/// Takes points and normals from a shape's frame into the pair frame:
/// p ↦ R·p + t, n ↦ R·n; `offset_b` is the pair's offset of B and `flipped` says
/// that the pair's shapes were exchanged and must be turned back.
struct ManifoldFrame {
  Eigen::Quaternionf rotation = Eigen::Quaternionf::Identity();
  Eigen::Vector3f translation = Eigen::Vector3f::Zero();
  Eigen::Vector3f offset_b = Eigen::Vector3f::Zero();
  bool flipped = false;
};

/// The default value is the neutral manifold: no contact, every contact zero with
/// normal (1, 0, 0).
struct ConcaveManifold {
  /// Contacts a manifold can hold: a flat bottom on a few of a coarse field's
  /// triangles rests on more points than four (plugin.cpp).
  static constexpr std::size_t MAX_CONTACTS = 8;
  /// Contacts a pair keeps unless its plug-in asks for more, as many as a convex
  /// manifold holds.
  static constexpr std::size_t DEFAULT_CONTACTS = 4;

  std::array<ConcaveContact, MAX_CONTACTS> contacts = neutral_contacts();
  std::uint64_t count = 0;

  /// The first DEFAULT_CONTACTS contacts of a list ordered best first, taken into the
  /// pair frame; contact i gets feature id i. Contacts beyond the fourth are ignored.
  static ConcaveManifold from_contacts(std::span<const FrameContact> contacts, const ManifoldFrame& frame);

private:
  static std::array<ConcaveContact, MAX_CONTACTS> neutral_contacts() {
    ConcaveContact neutral;
    neutral.normal = Eigen::Vector3f::UnitX();
    std::array<ConcaveContact, MAX_CONTACTS> all;
    all.fill(neutral);
    return all;
  }
};

/// Re-expresses a contact with the roles of A and B exchanged:
///   offset ← offset + depth·normal − offset_b   (the point moves onto B's surface,
///                                                measured from B's position)
///   normal ← −normal,  offset_b ← −offset_b;  depth and feature id stay.
void flip_concave_contact(ConcaveContact& contact);

}  // namespace phys_collision::concave_manifold
