#include "tarvensim_core/pipeline/inertia_force/velocity_product_jacobian.hpp"

#include <algorithm>
#include <array>
#include <cstdint>

#include "algorithm/joint_packets.hpp"
#include "algorithm/link_tree.hpp"
#include "tarvensim_core/algorithm/forward_kinematics.hpp"
#include "velkora_math/spatial/transform.hpp"

namespace tarvensim_core::pipeline::inertia_force {

namespace {

using algorithm::link_tree::joint_axes;
using algorithm::link_tree::joint_of;
using algorithm::link_tree::parent_of;
using model::articulation::Articulation;
using tarven_utils::mem::object::ObjectPools;
using velkora_math::spatial::spatial_vec::cross_force;
using velkora_math::spatial::spatial_vec::cross_motion;
using velkora_math::spatial::spatial_vec::ordered_dot;
using velkora_math::spatial::transform::TransformPackets;
using velkora_math::spatial::transform::TransposedTransform;
using MotionPackets = velkora_math::spatial::spatial_vec::SpatialPackets<velkora_math::spatial::spatial_vec::Motion>;
using ForcePackets = velkora_math::spatial::spatial_vec::SpatialPackets<velkora_math::spatial::spatial_vec::Force>;

/// The row or column of the articulation's block for degree of freedom `dof`.
Eigen::Index block_index(const Articulation& a, std::uint64_t dof) {
  if (dof < a.dof_start || dof - a.dof_start >= a.dof_count) algorithm::link_tree::fault_slicing_out_of_bounds();
  return static_cast<Eigen::Index>(dof - a.dof_start);
}

}  // namespace

VelocityProductJacobian::VelocityProductJacobian(const model::scene::LowPhyScene& scene,
                                                 const model::link::LinkInertias& inertias,
                                                 const data::kinematics::LinkKinematics& links,
                                                 tarven_utils::mem::object::ObjectPoolsCell& pools)
    : scene_(scene),
      inertias_(inertias),
      links_(links),
      zero_acc_(ObjectPools::take_sized<std::vector<float>>(pools, scene.num_dof_vel)),
      no_forces_(ObjectPools::take_sized<std::vector<ForceVector>>(pools, scene.links.size())),
      accelerations_(ObjectPools::take<std::vector<MotionVector>>(pools)),
      forces_(ObjectPools::take<std::vector<ForceVector>>(pools)),
      momenta_(ObjectPools::take_for_overwrite<std::vector<ForceVector>>(pools, scene.links.size())),
      velocity_changes_(ObjectPools::take_for_overwrite<std::vector<MotionVector>>(pools, scene.links.size())),
      acceleration_changes_(ObjectPools::take_for_overwrite<std::vector<MotionVector>>(pools, scene.links.size())),
      force_changes_(ObjectPools::take_for_overwrite<std::vector<ForceVector>>(pools, scene.links.size())),
      subtree_ends_(ObjectPools::take<std::vector<std::uint64_t>>(pools)),
      subtree_marks_(ObjectPools::take<std::vector<std::uint64_t>>(pools)) {
  std::ranges::fill(*zero_acc_, 0.0f);
  std::ranges::fill(*no_forces_, ForceVector{});
}

void VelocityProductJacobian::evaluate(const Articulation& a, std::span<const float> dof_vel, std::vector<float>& c_v,
                                       Eigen::MatrixXd& d) {
  products(a, dof_vel, c_v);
  index_subtrees();
  d.setZero(static_cast<Eigen::Index>(a.dof_count), static_cast<Eigen::Index>(a.dof_count));
  for (std::uint64_t j = first_; j < end_; ++j) {
    const auto& joint = joint_of(scene_, j);
    for (std::uint64_t k = 0; k < joint.vel_count(); ++k) {
      std::array<float, 3> unit{};
      unit.at(k) = 1.0f;
      const MotionVector direction =
          algorithm::forward_kinematics::joint_packets::joint_velocity(joint, std::span(unit).first(joint.vel_count()))
              .to_vector();
      derivative_along(a, j, direction, block_index(a, joint.dof_vel_start + k), d);
    }
  }
}

void VelocityProductJacobian::products(const Articulation& a, std::span<const float> dof_vel,
                                       std::vector<float>& c_v) {
  const algorithm::link_tree::LinkSpan all = algorithm::link_tree::articulation_links(scene_, a);
  first_ = all.first;
  end_ = all.end;
  algorithm::forward_kinematics::propagate_articulation_velocities(scene_, links_, dof_vel, a);
  articulation_inverse_dynamics(scene_, inertias_, {*zero_acc_, links_, *no_forces_, MotionVector{}},
                                {c_v, *accelerations_, *forces_}, a);
  algorithm::link_tree::checked_block(std::span<const float>(c_v), a.dof_start, a.dof_count);
  for (std::uint64_t i = first_; i < end_; ++i) {
    (*momenta_)[i] = inertias_.inertias[i].apply_inertia(links_.link_velocities[i]);
  }
}

void VelocityProductJacobian::index_subtrees() {
  const std::uint64_t count = end_ - first_;
  auto& ends = *subtree_ends_;
  // Parents come before their children, so a link's descendants lie in [i, end_i).
  ends.resize(count);
  for (std::uint64_t i = first_; i < end_; ++i) ends[i - first_] = i + 1;
  for (std::uint64_t i = end_; i-- > first_;) {
    const std::uint64_t p = parent_of(scene_, i);
    if (p >= first_) ends[p - first_] = std::max(ends[p - first_], ends[i - first_]);
  }
  subtree_marks_->assign(count, 0);
}

void VelocityProductJacobian::derivative_along(const Articulation& a, std::uint64_t j,
                                               const MotionVector& joint_direction, Eigen::Index column,
                                               Eigen::MatrixXd& d) {
  auto& velocity = *velocity_changes_;
  auto& acceleration = *acceleration_changes_;
  auto& force = *force_changes_;
  auto& marks = *subtree_marks_;
  const auto& kinematics = links_;
  // δf_i = I_i·δa_i + δv_i ×* h_i + v_i ×* (I_i·δv_i); a virtual link carries no force.
  const auto force_change = [&](std::uint64_t i, const MotionPackets& dv, const MotionPackets& da) {
    if (scene_.links[i].is_virtual) return ForceVector{};
    const auto& inertia = inertias_.inertias[i];
    const MotionPackets v = MotionPackets::of(kinematics.link_velocities[i]);
    return (inertia.apply_inertia(da) + cross_force(dv, ForcePackets::of((*momenta_)[i])) +
            cross_force(v, inertia.apply_inertia(dv)))
        .to_vector();
  };
  const std::uint64_t end = (*subtree_ends_)[j - first_];
  marks[j - first_] = j;
  {
    const MotionPackets dv = MotionPackets::of(joint_direction);
    const MotionPackets da = cross_motion(dv, MotionPackets::of(kinematics.joint_velocities[j])) +
                             cross_motion(MotionPackets::of(kinematics.link_velocities[j]), dv);
    velocity[j] = joint_direction;
    acceleration[j] = da.to_vector();
    force[j] = force_change(j, dv, da);
  }
  for (std::uint64_t i = j + 1; i < end; ++i) {
    const std::uint64_t p = parent_of(scene_, i);
    if (p < j || marks[p - first_] != j) continue;
    marks[i - first_] = j;
    const TransformPackets x = TransformPackets::of(kinematics.parent_transforms[i]);
    const MotionPackets dv = x.transform_motion(MotionPackets::of(velocity[p]));
    const MotionPackets da = x.transform_motion(MotionPackets::of(acceleration[p])) +
                             cross_motion(dv, MotionPackets::of(kinematics.joint_velocities[i]));
    velocity[i] = dv.to_vector();
    acceleration[i] = da.to_vector();
    force[i] = force_change(i, dv, da);
  }
  // δτ_i = S_iᵀ·δf_i into the column.
  const auto joint_forces = [&](std::uint64_t i, const ForcePackets& f) {
    const auto& joint = joint_of(scene_, i);
    const auto s = joint_axes(scene_, joint);
    for (std::size_t k = 0; k < s.size(); ++k) {
      d(block_index(a, joint.dof_vel_start + k), column) = static_cast<double>(ordered_dot(s[k], f));
    }
  };
  for (std::uint64_t i = end; i-- > j + 1;) {
    if (marks[i - first_] != j) continue;
    const ForcePackets f = ForcePackets::of(force[i]);
    joint_forces(i, f);
    const std::uint64_t p = parent_of(scene_, i);
    force[p] = (ForcePackets::of(force[p]) + TransposedTransform(kinematics.parent_transforms[i]).force(f)).to_vector();
  }
  ForcePackets f = ForcePackets::of(force[j]);
  joint_forces(j, f);
  for (std::uint64_t c = j, p = parent_of(scene_, j); p != 0; c = p, p = parent_of(scene_, p)) {
    f = TransposedTransform(kinematics.parent_transforms[c]).force(f);
    joint_forces(p, f);
  }
}

}  // namespace tarvensim_core::pipeline::inertia_force
