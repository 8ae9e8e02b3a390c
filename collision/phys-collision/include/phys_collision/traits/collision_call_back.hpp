#pragma once

// The receiver of the narrow phase's results: one call per finished pair that has
// at least one contact.

#include <cstdint>
#include <functional>
#include <variant>

#include "phys_collision/concave_manifold/concave_manifold.hpp"
#include "phys_collision/convex_contact_manifold/convex_contact_manifold.hpp"

namespace phys_collision::traits {

/// The manifold of one report: alternative 0 a convex manifold (one normal for all
/// contacts), alternative 1 a concave manifold (a normal per contact). Valid only
/// during the call that receives it.
using ManifoldRef = std::variant<std::reference_wrapper<const convex_contact_manifold::ConvexContactManifold>,
                                 std::reference_wrapper<const concave_manifold::ConcaveManifold>>;

class CollisionCallBack {
public:
  virtual ~CollisionCallBack() = default;

  /// `pair_id` is the caller's id of the pair as it was pushed. The manifold comes by
  /// reference: a report reads the caller's manifold where it was just written,
  /// rather than a copy made for every pair.
  virtual void on_pair_complete(std::uint64_t pair_id, const ManifoldRef& manifold) = 0;
};

}  // namespace phys_collision::traits
