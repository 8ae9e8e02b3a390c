#pragma once

// The two forms of ArticulatedBodyInertia::add_congruent, which calls the wide one where
// tarven_utils::has_wide_vectors() says so. Both give the same bits; they are declared
// here so that a test can run each.

#include "velkora_math/spatial/spatial_inertia.hpp"
#include "velkora_math/spatial/transform.hpp"

namespace velkora_math::spatial::spatial_inertia::add_congruent_forms {

/// target += Xᵀ · source · X on 4-float packets.
void baseline(ArticulatedBodyInertia& target, const transform::PluckerTransform& x,
              const ArticulatedBodyInertia& source);

/// The same on 8-float packets, two 3×3 products at a time; needs AVX2.
void wide(ArticulatedBodyInertia& target, const transform::PluckerTransform& x, const ArticulatedBodyInertia& source);

/// The signature both forms share.
using Form = void (*)(ArticulatedBodyInertia& target, const transform::PluckerTransform& x,
                      const ArticulatedBodyInertia& source);

/// The form add_congruent calls, for a loop that applies many to choose once.
Form chosen();

}  // namespace velkora_math::spatial::spatial_inertia::add_congruent_forms
