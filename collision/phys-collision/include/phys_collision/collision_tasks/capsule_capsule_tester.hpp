#pragma once

#include "phys_collision/collision_tasks/traits/pair_wide_test.hpp"
#include "phys_collision/shapes/shape_wide.hpp"

namespace phys_collision::collision_tasks::traits {

/// Capsule A against capsule B: the closest points of the two axis segments and, for
/// axes lying in one plane with the normal, the two ends of their overlap.
///
/// With axes uA, uB (world), half heights hA, hB, radii rA, rB and o = offset of B:
///   da = uA·o, db = uB·o, e = uA·uB
///   ta = (da − db·e)/max(1 − e², 1e-15),  tb = e·ta − db
///   ta ∈ [clamp(da ∓ hB·|e|, ±hA)],  tb ∈ [clamp(∓hA·|e| − db, ±hB)]  (clamped)
///   d = uA·ta − (o + uB·tb),  n = d/|d|  (A's local x axis when |d| ≤ ε)
///   w = clamp((0.0025 − s)·416.66666, 0, 1),  s = (uA·q)²/|q|², q = uB × n
///   ta0, ta1 = w·(ta range ends) + (1 − w)·ta
///   depth_k = rA + rB − n·(uA·ta_k − o − uB·tb_k),  tb_k = clamp((ta_k − da)/e)
///   offset_k = uA·ta_k − rA·n
/// Slot 0 (feature id 0) exists when depth_0 ≥ −margin; slot 1 (feature id 1) when
/// also ta1 − ta0 > hA·ε. Slots 2 and 3 are not written.
template <>
struct PairWideTest<shapes::CapsuleWide, shapes::CapsuleWide> {
  static void test(const shapes::CapsuleWide& a, const shapes::CapsuleWide& b, const PairTestContext& context,
                   convex_contact_manifold::Convex4ContactManifoldWide& manifold);
};

}  // namespace phys_collision::collision_tasks::traits
