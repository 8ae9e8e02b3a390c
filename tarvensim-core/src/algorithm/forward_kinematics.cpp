#include "tarvensim_core/algorithm/forward_kinematics.hpp"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include <Eigen/Core>
#include <fmt/core.h>

#include "algorithm/joint_packets.hpp"
#include "algorithm/link_tree.hpp"
#include "algorithm/wide_world_axes.hpp"
#include "tarven_utils/fault.hpp"
#include "tarven_utils/wide_vectors.hpp"
#include "velkora_math/mat3_columns.hpp"
#include "velkora_math/packet_lanes.hpp"
#include "velkora_math/spatial/transform.hpp"

namespace tarvensim_core::algorithm::forward_kinematics {

namespace {

using link_tree::checked_block;
using link_tree::joint_of;
using link_tree::parent_of;
using link_tree::require_entries;
using model::joint::LowJoint;
using model::joint::LowJointKind;
using velkora_math::Mat3Columns;
using velkora_math::spatial::spatial_vec::cross_packets;
using velkora_math::spatial::spatial_vec::Motion;
using velkora_math::spatial::spatial_vec::packet_of;
using velkora_math::spatial::spatial_vec::SpatialPackets;
using velkora_math::spatial::subspace_axes::SubspaceAxesView;
using velkora_math::spatial::transform::PluckerTransform;
using velkora_math::spatial::transform::TransformPackets;

std::span<const float> positions_of(const LowJoint& joint, std::span<const float> dof_pos) {
  return checked_block(dof_pos, joint.dof_pos_start, joint.pos_count());
}

std::span<const float> velocities_of(const LowJoint& joint, std::span<const float> dof_vel) {
  return checked_block(dof_vel, joint.dof_vel_start, joint.vel_count());
}

// The per-link steps always inline: a call would return its 64-byte result through memory.

/// X_T,i in packets, read as four overlapping 4-float windows of its floats (fewer shuffles
/// than TransformPackets::of): a model constant, not written during the step, so that no read
/// waits for a store. E_T's columns hold the next float in lane 3: the composition X_J X_T
/// broadcasts only their lanes 0–2 and E_Tᵀ r_J drops their lanes 3, so its packets are the
/// same in every lane. r_T's lane 3 is 0.
[[gnu::always_inline]] inline TransformPackets joint_frame_packets(const PluckerTransform& x) {
  using namespace velkora_math::packet_lanes;
  static_assert(sizeof(PluckerTransform) == 12 * sizeof(float));
  const float* f = x.rotation.data();  // E(k, j) at f[k + 3j], then r
  return {Mat3Columns::from_raw(load(f), load(f + 3), load(f + 6)), vec(pick<1, 2, 3, 4>(load(f + 8), Raw{}))};
}

/// X_i = X_J · X_T,i: E_i = E_J E_T, r_i = r_T + E_Tᵀ r_J.
[[gnu::always_inline]] inline TransformPackets parent_transform(const model::scene::LowPhyScene& scene,
                                                                std::uint64_t link,
                                                                const TransformPackets& joint_transform) {
  return joint_transform * joint_frame_packets(scene.links[link].joint_frame);
}

/// X_0,i = X_i (parent the world), else X_i · X_0,p: E = E_i E_0,p, r = r_0,p + E_0,pᵀ r_i.
[[gnu::always_inline]] inline TransformPackets global_transform(const TransformPackets& x_i, std::uint64_t parent,
                                                                const PluckerTransform& parent_global) {
  return parent == 0 ? x_i : x_i * TransformPackets::of(parent_global);
}

/// Link i's entries of forward_kinematics for its joint `joint` of kind `Kind`, X_J and v_J
/// in registers until the results are written.
template <LowJointKind Kind>
[[gnu::always_inline]] inline void link_frame(const model::scene::LowPhyScene& scene, std::uint64_t i,
                                              const LowJoint& joint, data::kinematics::LinkKinematics& link_kinematics,
                                              data::kinematics::GlobalTransforms& global_transforms,
                                              const data::kinematics::DofKinematics& dof) {
  const TransformPackets x_j = joint_packets::joint_transform_of<Kind>(joint, positions_of(joint, dof.dof_pos));
  const SpatialPackets<Motion> v_j = joint_packets::joint_velocity_of<Kind>(joint, velocities_of(joint, dof.dof_vel));
  const std::uint64_t p = parent_of(scene, i);
  const TransformPackets x_i = parent_transform(scene, i, x_j);
  // v_i = X_i v_p + v_J, with the world link at rest.
  const SpatialPackets<Motion> v_p =
      p == 0 ? SpatialPackets<Motion>{} : SpatialPackets<Motion>::of(link_kinematics.link_velocities[p]);
  global_transform(x_i, p, global_transforms.transforms[p]).write_to(global_transforms.transforms[i]);
  x_i.write_to(link_kinematics.parent_transforms[i]);
  link_kinematics.link_velocities[i] = (x_i.transform_motion(v_p) + v_j).to_vector();
  link_kinematics.joint_velocities[i] = v_j.to_vector();
}

/// The per-link loop of forward_kinematics on inputs it checked. In packets, each link's
/// transforms and velocities kept in registers until written (same bits as the
/// PluckerTransform and SpatialVector forms), one pass per joint kind. Compiled twice
/// (below), for the baseline and for AVX2, whose three-operand forms need fewer
/// instructions; both take the same operations in the same order, to the same bits.
[[gnu::always_inline]] inline void link_frames(const model::scene::LowPhyScene& scene,
                                               data::kinematics::LinkKinematics& link_kinematics,
                                               data::kinematics::GlobalTransforms& global_transforms,
                                               const data::kinematics::DofKinematics& dof) {
  const std::uint64_t n = scene.links.size();
  for (std::uint64_t i = 1; i < n; ++i) {
    const LowJoint& joint = joint_of(scene, i);
    switch (joint.kind) {
      case LowJointKind::Hinge:
        link_frame<LowJointKind::Hinge>(scene, i, joint, link_kinematics, global_transforms, dof);
        break;
      case LowJointKind::Slide:
        link_frame<LowJointKind::Slide>(scene, i, joint, link_kinematics, global_transforms, dof);
        break;
      case LowJointKind::Spherical:
        link_frame<LowJointKind::Spherical>(scene, i, joint, link_kinematics, global_transforms, dof);
        break;
      case LowJointKind::Translation:
        link_frame<LowJointKind::Translation>(scene, i, joint, link_kinematics, global_transforms, dof);
        break;
      default:
        joint_packets::fault_unknown_kind(joint);
    }
  }
}

void link_frames_baseline(const model::scene::LowPhyScene& scene, data::kinematics::LinkKinematics& link_kinematics,
                          data::kinematics::GlobalTransforms& global_transforms,
                          const data::kinematics::DofKinematics& dof) {
  link_frames(scene, link_kinematics, global_transforms, dof);
}

TARVEN_TARGET_AVX2 void link_frames_wide(const model::scene::LowPhyScene& scene,
                                         data::kinematics::LinkKinematics& link_kinematics,
                                         data::kinematics::GlobalTransforms& global_transforms,
                                         const data::kinematics::DofKinematics& dof) {
  link_frames(scene, link_kinematics, global_transforms, dof);
}

/// The six floats of `axis` at out … out+5, in the pieces SpatialPackets::to_vector writes,
/// straight into place (a SpatialVector in between is written to the stack first).
[[gnu::always_inline]] inline void write_axis(const SpatialPackets<Motion>& axis, float* out) {
  using namespace velkora_math::packet_lanes;
  const Raw a = raw(axis.angular), l = raw(axis.linear);
  const Raw low = pick<0, 1, 2, 4>(a, l);
  const Raw high = pick<1, 2, 1, 2>(l, l);
  std::memcpy(out, &low, 4 * sizeof(float));
  std::memcpy(out + 4, &high, 2 * sizeof(float));
}

/// Link i's axes for its joint `joint` of `Columns` degrees of freedom (vel_count is one or
/// three: the loop unrolled for each) into `out`, already sized.
template <std::size_t Columns>
[[gnu::always_inline]] inline void link_world_axes(const model::scene::LowPhyScene& scene,
                                                   const data::kinematics::GlobalTransforms& transforms,
                                                   std::uint64_t i, const LowJoint& joint,
                                                   pipeline::forward::DofWorldAxes& out) {
  // In packets (same bits as on Matrix3f and Vector3f).
  const Mat3Columns e = Mat3Columns::of(transforms.transforms[i].rotation);
  const Mat3Columns et = e.transpose();
  const Eigen::Vector4f er = e * packet_of(transforms.transforms[i].translation);
  const SubspaceAxesView locals = link_tree::joint_axes(scene, joint);
  float* world = checked_block(std::span<float>(out.axes), 6 * joint.dof_vel_start, 6 * Columns).data();
  for (std::size_t k = 0; k < Columns; ++k) {
    // Referred to the world origin: (Eᵀ ω; Eᵀ (v + (E r) × ω)).
    const auto axis = SpatialPackets<Motion>::of(locals[k]);
    const SpatialPackets<Motion> referred{et * axis.angular, et * (axis.linear + cross_packets(er, axis.angular))};
    write_axis(referred, world + 6 * k);
  }
}

/// Calls `link_axes.template operator()<Columns>(i, joint)` for each link i after the world
/// with its joint of `Columns` degrees of freedom (vel_count is one or three: each kind's
/// axes unrolled); returns how many axes that gives.
template <class LinkAxes>
[[gnu::always_inline]] inline std::uint64_t each_link_axes(const model::scene::LowPhyScene& scene,
                                                           LinkAxes&& link_axes) {
  const std::uint64_t n = scene.links.size();
  std::uint64_t visited = 0;
  for (std::uint64_t i = 1; i < n; ++i) {
    const LowJoint& joint = joint_of(scene, i);
    if (joint.vel_count() == 1) {
      link_axes.template operator()<1>(i, joint);
    } else {
      link_axes.template operator()<3>(i, joint);
    }
    visited += joint.vel_count();
  }
  return visited;
}

/// The axes of compute_world_dof_axes into `out`, already sized; returns how many it wrote.
std::uint64_t world_dof_axes_baseline(const model::scene::LowPhyScene& scene,
                                      const data::kinematics::GlobalTransforms& transforms,
                                      pipeline::forward::DofWorldAxes& out) {
  return each_link_axes(scene, [&]<std::size_t Columns>(std::uint64_t i, const LowJoint& joint)
                                   __attribute__((always_inline)) {
                                     link_world_axes<Columns>(scene, transforms, i, joint, out);
                                   });
}

/// Link i's axes as link_world_axes writes them, on 8-float packets (wide_world_axes.hpp),
/// with the same bits and checks in the same order.
/// Not marked always_inline: the shared walk above holds the call, and an AVX2 function can
/// be forced inline only into another; it is inlined once the walk is, into its one caller.
template <std::size_t Columns>
TARVEN_TARGET_AVX2 inline void link_world_axes_wide(
    const model::scene::LowPhyScene& scene, const data::kinematics::GlobalTransforms& transforms, std::uint64_t i,
    const LowJoint& joint, pipeline::forward::DofWorldAxes& out) {
  const auto frame = wide_world_axes::ReferredFrame::of(transforms.transforms[i]);
  const SubspaceAxesView locals = link_tree::joint_axes(scene, joint);
  float* world = checked_block(std::span<float>(out.axes), 6 * joint.dof_vel_start, 6 * Columns).data();
  for (std::size_t k = 0; k < Columns; ++k) frame.refer(locals[k], world + 6 * k);
}

/// world_dof_axes_baseline's axes on 8-float packets.
TARVEN_TARGET_AVX2 std::uint64_t world_dof_axes_wide(const model::scene::LowPhyScene& scene,
                                                     const data::kinematics::GlobalTransforms& transforms,
                                                     pipeline::forward::DofWorldAxes& out) {
  return each_link_axes(scene, [&]<std::size_t Columns>(std::uint64_t i, const LowJoint& joint)
                                   __attribute__((always_inline)) {
                                     link_world_axes_wide<Columns>(scene, transforms, i, joint, out);
                                   });
}

}  // namespace

void forward_kinematics(const model::scene::LowPhyScene& scene, data::kinematics::LinkKinematics& link_kinematics,
                        data::kinematics::GlobalTransforms& global_transforms,
                        const data::kinematics::DofKinematics& dof) {
  const std::uint64_t n = scene.links.size();
  if (n <= 1) return;
  require_entries("the position vector", dof.dof_pos.size(), scene.num_dof_pos);
  require_entries("the velocity vector", dof.dof_vel.size(), scene.num_dof_vel);
  require_entries("LinkKinematics.parent_transforms", link_kinematics.parent_transforms.size(), n);
  require_entries("LinkKinematics.link_velocities", link_kinematics.link_velocities.size(), n);
  require_entries("LinkKinematics.joint_velocities", link_kinematics.joint_velocities.size(), n);
  require_entries("GlobalTransforms", global_transforms.transforms.size(), n);
  (tarven_utils::has_wide_vectors() ? link_frames_wide : link_frames_baseline)(scene, link_kinematics,
                                                                               global_transforms, dof);
}

namespace {

void require_velocity_inputs(const model::scene::LowPhyScene& scene,
                             const data::kinematics::LinkKinematics& link_kinematics, std::span<const float> dof_vel) {
  const std::uint64_t n = scene.links.size();
  require_entries("the velocity vector", dof_vel.size(), scene.num_dof_vel);
  require_entries("LinkKinematics.parent_transforms", link_kinematics.parent_transforms.size(), n);
  require_entries("LinkKinematics.link_velocities", link_kinematics.link_velocities.size(), n);
  require_entries("LinkKinematics.joint_velocities", link_kinematics.joint_velocities.size(), n);
}

/// v_J,i = S_i q̇_i and v_i = X_i v_p + v_J,i for links [first, end), in order.
void propagate_velocities_over(const model::scene::LowPhyScene& scene,
                               data::kinematics::LinkKinematics& link_kinematics, std::span<const float> dof_vel,
                               link_tree::LinkSpan links) {
  for (std::uint64_t i = links.first; i < links.end; ++i) {
    const LowJoint& joint = joint_of(scene, i);
    const SpatialPackets<Motion> v_j = joint_packets::joint_velocity(joint, velocities_of(joint, dof_vel));
    const std::uint64_t p = parent_of(scene, i);
    const SpatialPackets<Motion> v_p =
        p == 0 ? SpatialPackets<Motion>{} : SpatialPackets<Motion>::of(link_kinematics.link_velocities[p]);
    const TransformPackets x_i = TransformPackets::of(link_kinematics.parent_transforms[i]);
    link_kinematics.link_velocities[i] = (x_i.transform_motion(v_p) + v_j).to_vector();
    link_kinematics.joint_velocities[i] = v_j.to_vector();
  }
}

}  // namespace

void propagate_link_velocities(const model::scene::LowPhyScene& scene,
                               data::kinematics::LinkKinematics& link_kinematics, std::span<const float> dof_vel) {
  const std::uint64_t n = scene.links.size();
  if (n <= 1) return;
  require_velocity_inputs(scene, link_kinematics, dof_vel);
  propagate_velocities_over(scene, link_kinematics, dof_vel, {1, n});
}

void propagate_articulation_velocities(const model::scene::LowPhyScene& scene,
                                       data::kinematics::LinkKinematics& link_kinematics,
                                       std::span<const float> dof_vel,
                                       const model::articulation::Articulation& articulation) {
  require_velocity_inputs(scene, link_kinematics, dof_vel);
  propagate_velocities_over(scene, link_kinematics, dof_vel, link_tree::articulation_links(scene, articulation));
}

void compute_world_dof_axes(const model::scene::LowPhyScene& scene,
                            const data::kinematics::GlobalTransforms& transforms,
                            pipeline::forward::DofWorldAxes& out) {
  const std::uint64_t nv = scene.dof_axes.axes.size();
  require_entries("GlobalTransforms", transforms.transforms.size(), scene.links.size());
  out.axes.resize(6 * nv);
  const std::uint64_t visited =
      (tarven_utils::has_wide_vectors() ? world_dof_axes_wide : world_dof_axes_baseline)(scene, transforms, out);
  if (visited != nv) {
    tarven_utils::fault(fmt::format("assertion `left == right` failed\n  left: {}\n right: {}", visited, nv));
  }
}

tarven_utils::mem::object::Guard<std::vector<PluckerTransform>> get_link_transforms_from_dofpos(
    const model::scene::LowPhyScene& scene, std::span<const float> dof_pos,
    tarven_utils::mem::object::ObjectPoolsCell& pools) {
  require_entries("the position vector", dof_pos.size(), scene.num_dof_pos);
  const std::uint64_t n = scene.links.size();
  auto transforms = tarven_utils::mem::object::ObjectPools::take_sized<std::vector<PluckerTransform>>(pools, n);
  for (std::uint64_t i = 1; i < n; ++i) {
    const LowJoint& joint = joint_of(scene, i);
    const TransformPackets x_j = joint_packets::joint_transform(joint, positions_of(joint, dof_pos));
    const std::uint64_t p = parent_of(scene, i);
    global_transform(parent_transform(scene, i, x_j), p, (*transforms)[p]).write_to((*transforms)[i]);
  }
  return transforms;
}

}  // namespace tarvensim_core::algorithm::forward_kinematics
