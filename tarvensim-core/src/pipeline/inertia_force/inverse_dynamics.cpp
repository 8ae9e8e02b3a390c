#include "tarvensim_core/pipeline/inertia_force/inverse_dynamics.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include <Eigen/Core>

#include "algorithm/link_tree.hpp"
#include "pipeline/inertia_force/inverse_dynamics_wide_steps.hpp"
#include "tarven_utils/wide_vectors.hpp"
#include "velkora_math/spatial/transform.hpp"

namespace tarvensim_core::pipeline::inertia_force {

namespace {

using algorithm::link_tree::articulation_links;
using algorithm::link_tree::checked_block;
using algorithm::link_tree::joint_axes;
using algorithm::link_tree::joint_of;
using algorithm::link_tree::LinkSpan;
using algorithm::link_tree::parent_of;
using algorithm::link_tree::require_entries;
using model::joint::LowJoint;
using model::scene::LowPhyScene;
using velkora_math::spatial::spatial_vec::cross_force;
using velkora_math::spatial::spatial_vec::cross_motion;
using velkora_math::spatial::spatial_vec::ordered_dot;
using velkora_math::spatial::subspace_axes::SubspaceAxesView;
using velkora_math::spatial::transform::TransposedTransform;
using MotionPackets = velkora_math::spatial::spatial_vec::SpatialPackets<velkora_math::spatial::spatial_vec::Motion>;
using ForcePackets = velkora_math::spatial::spatial_vec::SpatialPackets<velkora_math::spatial::spatial_vec::Force>;

void require_inputs(const LowPhyScene& scene, const model::link::LinkInertias& inertias,
                    const InverseDynamicsInput& input) {
  const std::uint64_t n = scene.links.size();
  require_entries("the joint accelerations", input.dof_acc.size(), scene.num_dof_vel);
  require_entries("LinkKinematics.parent_transforms", input.link_kinematics.parent_transforms.size(), n);
  require_entries("LinkKinematics.link_velocities", input.link_kinematics.link_velocities.size(), n);
  require_entries("LinkKinematics.joint_velocities", input.link_kinematics.joint_velocities.size(), n);
  require_entries("the external forces", input.external_forces.size(), n);
  require_entries("LinkInertias", inertias.inertias.size(), n);
}

/// a = X_i a_p + Σ_k S_k q̈_k + v_i × v_J,i, for link i's joint `joint` of `Columns` degrees
/// of freedom (vel_count is one or three: the sum unrolled for each).
template <std::size_t Columns>
[[gnu::always_inline]] inline MotionPackets link_acceleration(const LowPhyScene& scene,
                                                              const InverseDynamicsInput& input, std::uint64_t i,
                                                              const LowJoint& joint,
                                                              const MotionPackets& parent_acceleration) {
  const SubspaceAxesView s = joint_axes(scene, joint);
  const std::span<const float> qdd = checked_block(input.dof_acc, joint.dof_vel_start, Columns);
  const auto& kinematics = input.link_kinematics;
  MotionPackets a = kinematics.parent_transforms[i].transform_motion(parent_acceleration);
  for (std::size_t k = 0; k < Columns; ++k) a = a + qdd[k] * MotionPackets::of(s[k]);
  return a + cross_motion(MotionPackets::of(kinematics.link_velocities[i]),
                          MotionPackets::of(kinematics.joint_velocities[i]));
}

/// f = I a + v ×* (I v) − f_ext of a link that is not virtual.
[[gnu::always_inline]] inline ForcePackets link_force(const model::link::LinkInertias& inertias,
                                                      const InverseDynamicsInput& input, std::uint64_t i,
                                                      const MotionPackets& a) {
  const auto& inertia = inertias.inertias[i];
  const MotionPackets v = MotionPackets::of(input.link_kinematics.link_velocities[i]);
  return inertia.apply_inertia(a) + cross_force(v, inertia.apply_inertia(v)) -
         ForcePackets::of(input.external_forces[i]);
}

/// Where the forward pass writes, by link: a_i, and f_i unless `Forces` is false (the
/// accelerations alone, `forces` then null). Sized and checked by the callers.
template <bool Forces>
struct ForwardOutputs {
  MotionVector* accelerations;
  ForceVector* forces;
};

/// Link i's a_i and f_i of forward_pass, for a joint of `Columns` degrees of freedom.
template <std::size_t Columns, bool Forces>
[[gnu::always_inline]] inline void forward_link(const LowPhyScene& scene, const model::link::LinkInertias& inertias,
                                                const InverseDynamicsInput& input, const ForwardOutputs<Forces>& out,
                                                std::uint64_t i, std::uint64_t p, const LowJoint& joint) {
  const MotionPackets a = link_acceleration<Columns>(scene, input, i, joint, MotionPackets::of(out.accelerations[p]));
  out.accelerations[i] = a.to_vector();
  if constexpr (Forces) {
    // A virtual link carries no force (and ignores its external force). Each branch writes
    // its own value: one packet value from both would be formed on the stack.
    if (scene.links[i].is_virtual) {
      out.forces[i] = {};
    } else {
      out.forces[i] = link_force(inertias, input, i, a).to_vector();
    }
  }
}

/// forward_pass on inputs and scratch vectors already checked (inverse_dynamics checks and
/// sizes them itself), in 4-float packets; forward_pass_wide below is the same pass with a_i
/// on 8-float packets, and backward_pass_wide the backward pass with f_p's sums on them.
template <bool Forces>
[[gnu::always_inline]] inline void forward_pass_of_checked_inputs(const LowPhyScene& scene,
                                                                  const model::link::LinkInertias& inertias,
                                                                  const InverseDynamicsInput& input,
                                                                  const ForwardOutputs<Forces>& out, LinkSpan links) {
  // In packets (see SpatialPackets), each vector written once, by whole packets.
  for (std::uint64_t i = links.first; i < links.end; ++i) {
    const std::uint64_t p = parent_of(scene, i);
    const LowJoint& joint = joint_of(scene, i);
    if (joint.vel_count() == 1) {
      forward_link<1>(scene, inertias, input, out, i, p, joint);
    } else {
      forward_link<3>(scene, inertias, input, out, i, p, joint);
    }
  }
}

/// Link i's τ entries of backward_pass and its force carried into its parent's, for a joint
/// of `Columns` degrees of freedom.
template <std::size_t Columns>
[[gnu::always_inline]] inline void backward_link(const LowPhyScene& scene, const InverseDynamicsInput& input,
                                                 const InverseDynamicsScratch& scratch, std::uint64_t i,
                                                 const LowJoint& joint) {
  const SubspaceAxesView s = joint_axes(scene, joint);
  // τ_i = S_iᵀ f_i
  const ForcePackets f = ForcePackets::of(scratch.link_forces[i]);
  const std::span<float> out = checked_block(std::span<float>(scratch.joint_forces), joint.dof_vel_start, Columns);
  for (std::size_t k = 0; k < Columns; ++k) out[k] = ordered_dot(s[k], scratch.link_forces[i]);
  // f_p += X_iᵀ f_i; nothing flows into the world link.
  const std::uint64_t p = parent_of(scene, i);
  if (p != 0) {
    const TransposedTransform x_t(input.link_kinematics.parent_transforms[i]);
    scratch.link_forces[p] = (ForcePackets::of(scratch.link_forces[p]) + x_t.force(f)).to_vector();
  }
}

/// backward_pass on inputs already checked.
[[gnu::always_inline]] inline void backward_pass_of_checked_inputs(const LowPhyScene& scene,
                                                                   const InverseDynamicsInput& input,
                                                                   const InverseDynamicsScratch& scratch,
                                                                   LinkSpan links) {
  for (std::uint64_t i = links.end; i-- > links.first;) {
    const LowJoint& joint = joint_of(scene, i);
    if (joint.vel_count() == 1) {
      backward_link<1>(scene, input, scratch, i, joint);
    } else {
      backward_link<3>(scene, input, scratch, i, joint);
    }
  }
}

template <bool Forces>
void forward_pass_baseline(const LowPhyScene& scene, const model::link::LinkInertias& inertias,
                           const InverseDynamicsInput& input, const ForwardOutputs<Forces>& out, LinkSpan links) {
  forward_pass_of_checked_inputs(scene, inertias, input, out, links);
}

/// forward_link with a_i formed on 8-float packets (inverse_dynamics_wide_steps.hpp) from its
/// parent's a_p: the same bits, and the same checks in the same order. Returns a_i.
template <std::size_t Columns, bool Forces>
[[gnu::always_inline]] TARVEN_TARGET_AVX2 inline __m256 forward_link_wide(const LowPhyScene& scene,
                                                                           const model::link::LinkInertias& inertias,
                                                                           const InverseDynamicsInput& input,
                                                                           const ForwardOutputs<Forces>& out,
                                                                           std::uint64_t i, const LowJoint& joint,
                                                                           __m256 parent_acceleration) {
  const SubspaceAxesView s = joint_axes(scene, joint);
  const std::span<const float> qdd = checked_block(input.dof_acc, joint.dof_vel_start, Columns);
  const auto& kinematics = input.link_kinematics;
  // a = X_i a_p + Σ_k S_k q̈_k + v_i × v_J,i
  __m256 a = wide_steps::transform_motion(kinematics.parent_transforms[i], parent_acceleration);
  for (std::size_t k = 0; k < Columns; ++k) a = _mm256_add_ps(a, _mm256_mul_ps(_mm256_set1_ps(qdd[k]), wide_steps::load(s[k])));
  const __m256 v = wide_steps::load(kinematics.link_velocities[i]);
  a = _mm256_add_ps(a, wide_steps::cross_motion(v, wide_steps::load(kinematics.joint_velocities[i])));
  wide_steps::store(a, out.accelerations[i]);
  if constexpr (Forces) {
    if (scene.links[i].is_virtual) {
      out.forces[i] = {};
    } else {
      wide_steps::store(wide_steps::link_force(inertias.inertias[i], a, v, input.external_forces[i]), out.forces[i]);
    }
  }
  return a;
}

template <bool Forces>
TARVEN_TARGET_AVX2 void forward_pass_wide(const LowPhyScene& scene, const model::link::LinkInertias& inertias,
                                          const InverseDynamicsInput& input, const ForwardOutputs<Forces>& out,
                                          LinkSpan links) {
  // a_{i−1} kept in registers for a link that follows its parent (along a chain, most
  // links): read back from memory, it would wait for its store on every link.
  __m256 previous = _mm256_setzero_ps();
  for (std::uint64_t i = links.first; i < links.end; ++i) {
    const std::uint64_t p = parent_of(scene, i);
    const LowJoint& joint = joint_of(scene, i);
    const bool carried = p != 0 && p + 1 == i && i != links.first;
    const __m256 a_p = carried ? previous : wide_steps::load(out.accelerations[p]);
    if (joint.vel_count() == 1) {
      previous = forward_link_wide<1>(scene, inertias, input, out, i, joint, a_p);
    } else {
      previous = forward_link_wide<3>(scene, inertias, input, out, i, joint, a_p);
    }
  }
}

void backward_pass_baseline(const LowPhyScene& scene, const InverseDynamicsInput& input,
                            const InverseDynamicsScratch& scratch, LinkSpan links) {
  backward_pass_of_checked_inputs(scene, input, scratch, links);
}

/// The f_p that the backward pass formed last and the parent p it went to (0 before any): a
/// parent visited next (along a chain, most links) takes its force from here, not from memory,
/// where it would wait for the store.
struct CarriedForce {
  __m256 force;
  std::uint64_t parent = 0;
};

/// backward_link with f_p += X_iᵀ f_i on 8-float packets (inverse_dynamics_wide_steps.hpp) for
/// link i's force f_i: the same bits, and the same checks in the same order.
template <std::size_t Columns>
[[gnu::always_inline]] TARVEN_TARGET_AVX2 inline void backward_link_wide(const LowPhyScene& scene,
                                                                          const InverseDynamicsInput& input,
                                                                          const InverseDynamicsScratch& scratch,
                                                                          std::uint64_t i, const LowJoint& joint,
                                                                          __m256 force, CarriedForce& carried) {
  const SubspaceAxesView s = joint_axes(scene, joint);
  const std::span<float> out = checked_block(std::span<float>(scratch.joint_forces), joint.dof_vel_start, Columns);
  for (std::size_t k = 0; k < Columns; ++k) out[k] = ordered_dot(s[k], scratch.link_forces[i]);
  const std::uint64_t p = parent_of(scene, i);
  if (p != 0) {
    carried.force = wide_steps::add_transposed(input.link_kinematics.parent_transforms[i], force, scratch.link_forces[p]);
    carried.parent = p;
  }
}

TARVEN_TARGET_AVX2 void backward_pass_wide(const LowPhyScene& scene, const InverseDynamicsInput& input,
                                           const InverseDynamicsScratch& scratch, LinkSpan links) {
  CarriedForce carried{_mm256_setzero_ps()};
  for (std::uint64_t i = links.end; i-- > links.first;) {
    const LowJoint& joint = joint_of(scene, i);
    const __m256 force = carried.parent == i ? carried.force : wide_steps::load(scratch.link_forces[i]);
    if (joint.vel_count() == 1) {
      backward_link_wide<1>(scene, input, scratch, i, joint, force, carried);
    } else {
      backward_link_wide<3>(scene, input, scratch, i, joint, force, carried);
    }
  }
}

/// The passes' forms for this processor, over `links`.
template <bool Forces>
void run_forward_pass(const LowPhyScene& scene, const model::link::LinkInertias& inertias,
                      const InverseDynamicsInput& input, const ForwardOutputs<Forces>& out, LinkSpan links) {
  (tarven_utils::has_wide_vectors() ? forward_pass_wide<Forces> : forward_pass_baseline<Forces>)(scene, inertias,
                                                                                                 input, out, links);
}

/// The forward pass's outputs of inverse dynamics: a_i and f_i into the scratch vectors.
ForwardOutputs<true> forces_and_accelerations(const InverseDynamicsScratch& scratch) {
  return {scratch.link_accelerations.data(), scratch.link_forces.data()};
}

void run_backward_pass(const LowPhyScene& scene, const InverseDynamicsInput& input,
                       const InverseDynamicsScratch& scratch, LinkSpan links) {
  (tarven_utils::has_wide_vectors() ? backward_pass_wide : backward_pass_baseline)(scene, input, scratch, links);
}

/// Every link but the world's.
LinkSpan all_links(const LowPhyScene& scene) { return {1, std::max<std::uint64_t>(scene.links.size(), 1)}; }

/// `to` = `from` as floats 0–3 and 4–5, the pieces the passes read a vector in, so that
/// their first read of it is served from the store buffer (a plain copy stores floats 4 and 5
/// one by one).
void copy_in_pieces(const MotionVector& from, MotionVector& to) {
  std::memcpy(to.data.data(), from.data.data(), 4 * sizeof(float));
  std::memcpy(to.data.data() + 4, from.data.data() + 4, 2 * sizeof(float));
}

/// The scratch vectors sized, a_0 = a₀, then both passes over `links`.
void run_sized_passes(const LowPhyScene& scene, const model::link::LinkInertias& inertias,
                      const InverseDynamicsInput& input, const InverseDynamicsScratch& scratch, LinkSpan links) {
  const std::uint64_t n = scene.links.size();
  scratch.joint_forces.resize(scene.num_dof_vel);
  scratch.link_accelerations.resize(n);
  scratch.link_forces.resize(n);
  if (n > 0) copy_in_pieces(input.base_acceleration, scratch.link_accelerations[0]);
  run_forward_pass(scene, inertias, input, forces_and_accelerations(scratch), links);
  run_backward_pass(scene, input, scratch, links);
}

}  // namespace

void inverse_dynamics(const LowPhyScene& scene, const model::link::LinkInertias& inertias,
                      const InverseDynamicsInput& input, const InverseDynamicsScratch& scratch) {
  require_inputs(scene, inertias, input);
  run_sized_passes(scene, inertias, input, scratch, all_links(scene));
}

void articulation_inverse_dynamics(const LowPhyScene& scene, const model::link::LinkInertias& inertias,
                                   const InverseDynamicsInput& input, const InverseDynamicsScratch& scratch,
                                   const model::articulation::Articulation& articulation) {
  require_inputs(scene, inertias, input);
  run_sized_passes(scene, inertias, input, scratch, articulation_links(scene, articulation));
}

void forward_pass(const LowPhyScene& scene, const model::link::LinkInertias& inertias,
                  const InverseDynamicsInput& input, const InverseDynamicsScratch& scratch) {
  require_inputs(scene, inertias, input);
  const std::uint64_t n = scene.links.size();
  require_entries("the link accelerations", scratch.link_accelerations.size(), n);
  require_entries("the link forces", scratch.link_forces.size(), n);
  run_forward_pass(scene, inertias, input, forces_and_accelerations(scratch), all_links(scene));
}

void backward_pass(const LowPhyScene& scene, const InverseDynamicsInput& input,
                   const InverseDynamicsScratch& scratch) {
  const std::uint64_t n = scene.links.size();
  require_entries("LinkKinematics.parent_transforms", input.link_kinematics.parent_transforms.size(), n);
  require_entries("the link forces", scratch.link_forces.size(), n);
  run_backward_pass(scene, input, scratch, all_links(scene));
}

void link_accelerations(const LowPhyScene& scene, const model::link::LinkInertias& inertias,
                        const InverseDynamicsInput& input, std::vector<MotionVector>& accelerations) {
  require_inputs(scene, inertias, input);
  accelerations.resize(scene.links.size());
  if (accelerations.empty()) return;
  copy_in_pieces(input.base_acceleration, accelerations[0]);
  run_forward_pass(scene, inertias, input, ForwardOutputs<false>{accelerations.data(), nullptr}, all_links(scene));
}

}  // namespace tarvensim_core::pipeline::inertia_force
