#pragma once

// The two passes of inverse dynamics over a span of links, for a caller that changes the
// inputs of a few links and keeps every other link's a_i and f_i from an earlier pass.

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

}  // namespace tarvensim_core::pipeline::inertia_force
