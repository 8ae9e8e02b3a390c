#include "pipeline/inertia_force/velocity_product_jacobian.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "algorithm/link_tree.hpp"
#include "pipeline/inertia_force/inverse_dynamics_over_links.hpp"
#include "tarvensim_core/algorithm/forward_kinematics.hpp"

namespace tarvensim_core::pipeline::inertia_force {

namespace {

using algorithm::link_tree::LinkSpan;
using tarven_utils::mem::object::ObjectPools;

/// Entries [first, end) of `from` into `to`.
template <class T>
void copy_entries(const std::vector<T>& from, std::vector<T>& to, std::uint64_t first, std::uint64_t end) {
  std::copy(from.begin() + static_cast<std::ptrdiff_t>(first), from.begin() + static_cast<std::ptrdiff_t>(end),
            to.begin() + static_cast<std::ptrdiff_t>(first));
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
      accelerations_(ObjectPools::take_sized<std::vector<MotionVector>>(pools, scene.links.size())),
      forces_(ObjectPools::take_sized<std::vector<ForceVector>>(pools, scene.links.size())),
      base_velocities_(ObjectPools::take_for_overwrite<std::vector<MotionVector>>(pools, scene.links.size())),
      base_joint_velocities_(ObjectPools::take_for_overwrite<std::vector<MotionVector>>(pools, scene.links.size())),
      base_accelerations_(ObjectPools::take_for_overwrite<std::vector<MotionVector>>(pools, scene.links.size())),
      own_forces_(ObjectPools::take_for_overwrite<std::vector<ForceVector>>(pools, scene.links.size())),
      subtree_ends_(ObjectPools::take<std::vector<std::uint64_t>>(pools)),
      perturbed_(ObjectPools::take<std::vector<float>>(pools)),
      plus_(ObjectPools::take_sized<std::vector<float>>(pools, scene.num_dof_vel)),
      minus_(ObjectPools::take_sized<std::vector<float>>(pools, scene.num_dof_vel)) {
  std::ranges::fill(*zero_acc_, 0.0f);
  std::ranges::fill(*no_forces_, ForceVector{});
  std::ranges::fill(*accelerations_, MotionVector{});  // a_0: the world at rest
}

void VelocityProductJacobian::evaluate(const model::articulation::Articulation& a, std::span<const float> dof_vel,
                                       std::vector<float>& c_v, Eigen::MatrixXd& d) {
  const LinkSpan all = algorithm::link_tree::articulation_links(scene_, a);
  first_ = all.first;
  end_ = all.end;
  c_v.resize(scene_.num_dof_vel);
  algorithm::forward_kinematics::propagate_articulation_velocities(scene_, links_, dof_vel, a);
  const InverseDynamicsInput input{*zero_acc_, links_, *no_forces_, MotionVector{}};
  const InverseDynamicsScratch scratch{c_v, *accelerations_, *forces_};
  forward_pass_over(scene_, inertias_, input, scratch, all);
  copy_entries(*forces_, *own_forces_, all.first, all.end);
  backward_pass_over(scene_, input, scratch, all);
  copy_entries(links_.link_velocities, *base_velocities_, all.first, all.end);
  copy_entries(links_.joint_velocities, *base_joint_velocities_, all.first, all.end);
  copy_entries(*accelerations_, *base_accelerations_, all.first, all.end);

  // A link's subtree lies in [i, end_i): parents come before their children.
  subtree_ends_->resize(all.end - all.first);
  for (std::uint64_t i = all.first; i < all.end; ++i) (*subtree_ends_)[i - all.first] = i + 1;
  for (std::uint64_t i = all.end; i-- > all.first;) {
    const std::uint64_t p = algorithm::link_tree::parent_of(scene_, i);
    if (p >= all.first) {
      auto& end = (*subtree_ends_)[p - all.first];
      end = std::max(end, (*subtree_ends_)[i - all.first]);
    }
  }

  const auto m = static_cast<Eigen::Index>(a.dof_count);
  const std::span<const float> own_vel = algorithm::link_tree::checked_block(dof_vel, a.dof_start, a.dof_count);
  float largest = 1.0f;
  for (const float v : own_vel) largest = std::max(largest, std::fabs(v));
  const float epsilon = largest;
  d.setZero(m, m);
  perturbed_->assign(dof_vel.begin(), dof_vel.end());
  for (std::uint64_t i = all.first; i < all.end; ++i) {
    const auto& joint = algorithm::link_tree::joint_of(scene_, i);
    const std::uint64_t subtree_end = (*subtree_ends_)[i - all.first];
    for (std::uint64_t dof = joint.dof_vel_start; dof < joint.dof_vel_start + joint.vel_count(); ++dof) {
      if (dof < a.dof_start || dof - a.dof_start >= a.dof_count) algorithm::link_tree::fault_slicing_out_of_bounds();
      const auto k = static_cast<Eigen::Index>(dof - a.dof_start);
      (*perturbed_)[dof] = dof_vel[dof] + epsilon;
      products_after_change(i, subtree_end, *perturbed_, *plus_);
      (*perturbed_)[dof] = dof_vel[dof] - epsilon;
      products_after_change(i, subtree_end, *perturbed_, *minus_);
      (*perturbed_)[dof] = dof_vel[dof];
      restore(i, subtree_end);
      for (Eigen::Index r = 0; r < m; ++r) {
        const std::uint64_t row = a.dof_start + static_cast<std::uint64_t>(r);
        d(r, k) = (static_cast<double>((*plus_)[row]) - static_cast<double>((*minus_)[row])) / (2.0 * epsilon);
      }
    }
  }
}

void VelocityProductJacobian::products_after_change(std::uint64_t first, std::uint64_t end,
                                                    std::span<const float> dof_vel, std::vector<float>& c_v) {
  algorithm::forward_kinematics::propagate_link_span_velocities(scene_, links_, dof_vel, first, end);
  copy_entries(*own_forces_, *forces_, first_, end_);
  const InverseDynamicsInput input{*zero_acc_, links_, *no_forces_, MotionVector{}};
  const InverseDynamicsScratch scratch{c_v, *accelerations_, *forces_};
  forward_pass_over(scene_, inertias_, input, scratch, {first, end});
  backward_pass_over(scene_, input, scratch, {first_, end_});
}

void VelocityProductJacobian::restore(std::uint64_t first, std::uint64_t end) {
  copy_entries(*base_velocities_, links_.link_velocities, first, end);
  copy_entries(*base_joint_velocities_, links_.joint_velocities, first, end);
  copy_entries(*base_accelerations_, *accelerations_, first, end);
}

}  // namespace tarvensim_core::pipeline::inertia_force
