#pragma once

// The two passes of inverse dynamics over a span of links, for a caller that changes the
// inputs of a few links and keeps every other link's a_i and f_i from an earlier pass.

#include <cstdint>
#include <span>

#include "algorithm/link_tree.hpp"
#include "tarvensim_core/pipeline/inertia_force/inverse_dynamics.hpp"

namespace tarvensim_core::pipeline::inertia_force {

/// `forward_pass` over `links` only, each link's a_i from its parent's a_p as the scratch
/// holds it. Faults like `forward_pass`, and with "Matrix slicing out of bounds." unless
/// 1 ≤ first ≤ end ≤ the scene's link count.
void forward_pass_over(const model::scene::LowPhyScene& scene, const model::link::LinkInertias& inertias,
                       const InverseDynamicsInput& input, const InverseDynamicsScratch& scratch,
                       algorithm::link_tree::LinkSpan links);

/// `backward_pass` over `links` only, from the f_i the scratch holds; faults likewise,
/// and unless τ holds the scene's degrees of freedom.
void backward_pass_over(const model::scene::LowPhyScene& scene, const InverseDynamicsInput& input,
                        const InverseDynamicsScratch& scratch, algorithm::link_tree::LinkSpan links);

/// The backward pass at link a alone, once its children's f_c are final in the scratch:
///   f_a = `own` + Σ_c X_cᵀ f_c,   τ[joint of a] = S_aᵀ f_a,
/// the children c in `children` taken in decreasing order, as the pass adds them, so that f_a
/// and τ have the pass's bits.
void backward_pass_at(const model::scene::LowPhyScene& scene, const InverseDynamicsInput& input,
                      const InverseDynamicsScratch& scratch, std::uint64_t a, const ForceVector& own,
                      std::span<const std::uint64_t> children);

}  // namespace tarvensim_core::pipeline::inertia_force
