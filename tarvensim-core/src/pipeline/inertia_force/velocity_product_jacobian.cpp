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
using algorithm::link_tree::parent_of;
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
      base_forces_(ObjectPools::take_for_overwrite<std::vector<ForceVector>>(pools, scene.links.size())),
      subtree_ends_(ObjectPools::take<std::vector<std::uint64_t>>(pools)),
      child_offsets_(ObjectPools::take<std::vector<std::uint64_t>>(pools)),
      children_(ObjectPools::take<std::vector<std::uint64_t>>(pools)),
      child_cursor_(ObjectPools::take<std::vector<std::uint64_t>>(pools)),
      perturbed_(ObjectPools::take<std::vector<float>>(pools)),
      plus_(ObjectPools::take_sized<std::vector<float>>(pools, scene.num_dof_vel)),
      minus_(ObjectPools::take_sized<std::vector<float>>(pools, scene.num_dof_vel)) {
  std::ranges::fill(*zero_acc_, 0.0f);
  std::ranges::fill(*no_forces_, ForceVector{});
  std::ranges::fill(*accelerations_, MotionVector{});  // a_0: the world at rest
}

void VelocityProductJacobian::evaluate(const model::articulation::Articulation& a, std::span<const float> dof_vel,
                                       std::vector<float>& c_v, Eigen::MatrixXd& d) {
  products_kept(a, dof_vel, c_v);
  index_subtrees();
  const std::span<const float> own_vel = algorithm::link_tree::checked_block(dof_vel, a.dof_start, a.dof_count);
  const auto m = static_cast<Eigen::Index>(a.dof_count);
  float largest = 1.0f;
  for (const float v : own_vel) largest = std::max(largest, std::fabs(v));
  const float epsilon = largest;
  d.setZero(m, m);
  perturbed_->assign(dof_vel.begin(), dof_vel.end());
  for (std::uint64_t i = first_; i < end_; ++i) {
    const auto& joint = algorithm::link_tree::joint_of(scene_, i);
    const std::uint64_t subtree_end = (*subtree_ends_)[i - first_];
    for (std::uint64_t dof = joint.dof_vel_start; dof < joint.dof_vel_start + joint.vel_count(); ++dof) {
      if (dof < a.dof_start || dof - a.dof_start >= a.dof_count) algorithm::link_tree::fault_slicing_out_of_bounds();
      const auto k = static_cast<Eigen::Index>(dof - a.dof_start);
      (*perturbed_)[dof] = dof_vel[dof] + epsilon;
      products_after_change(i, subtree_end, *perturbed_, *plus_);
      (*perturbed_)[dof] = dof_vel[dof] - epsilon;
      products_after_change(i, subtree_end, *perturbed_, *minus_);
      (*perturbed_)[dof] = dof_vel[dof];
      for (Eigen::Index r = 0; r < m; ++r) {
        const std::uint64_t row = a.dof_start + static_cast<std::uint64_t>(r);
        d(r, k) = (static_cast<double>((*plus_)[row]) - static_cast<double>((*minus_)[row])) / (2.0 * epsilon);
      }
    }
    // Once per link: each of its degrees of freedom rewrites all that the one before changed.
    restore(i, subtree_end, c_v);
  }
}

void VelocityProductJacobian::products_kept(const model::articulation::Articulation& a,
                                            std::span<const float> dof_vel, std::vector<float>& c_v) {
  const LinkSpan all = algorithm::link_tree::articulation_links(scene_, a);
  first_ = all.first;
  end_ = all.end;
  c_v.resize(scene_.num_dof_vel);
  algorithm::link_tree::checked_block(std::span<const float>(c_v), a.dof_start, a.dof_count);
  algorithm::forward_kinematics::propagate_articulation_velocities(scene_, links_, dof_vel, a);
  const InverseDynamicsInput input{*zero_acc_, links_, *no_forces_, MotionVector{}};
  const InverseDynamicsScratch scratch{c_v, *accelerations_, *forces_};
  forward_pass_over(scene_, inertias_, input, scratch, all);
  copy_entries(*forces_, *own_forces_, all.first, all.end);
  backward_pass_over(scene_, input, scratch, all);
  copy_entries(*forces_, *base_forces_, all.first, all.end);
  copy_entries(links_.link_velocities, *base_velocities_, all.first, all.end);
  copy_entries(links_.joint_velocities, *base_joint_velocities_, all.first, all.end);
  copy_entries(*accelerations_, *base_accelerations_, all.first, all.end);
  copy_entries(c_v, *plus_, a.dof_start, a.dof_start + a.dof_count);
  copy_entries(c_v, *minus_, a.dof_start, a.dof_start + a.dof_count);
}

void VelocityProductJacobian::index_subtrees() {
  const std::uint64_t count = end_ - first_;
  auto& ends = *subtree_ends_;
  auto& offsets = *child_offsets_;
  auto& cursor = *child_cursor_;
  // Parents come before their children, so a link's subtree lies in [i, end_i); it is that
  // span exactly when the span holds as many links as the subtree (cursor: subtree sizes).
  ends.resize(count);
  offsets.assign(count + 1, 0);
  cursor.assign(count, 1);
  for (std::uint64_t i = first_; i < end_; ++i) ends[i - first_] = i + 1;
  for (std::uint64_t i = end_; i-- > first_;) {
    const std::uint64_t p = parent_of(scene_, i);
    if (p < first_) continue;
    ends[p - first_] = std::max(ends[p - first_], ends[i - first_]);
    cursor[p - first_] += cursor[i - first_];
    ++offsets[p - first_ + 1];
  }
  depth_first_ = true;
  for (std::uint64_t j = 0; j < count; ++j) depth_first_ = depth_first_ && cursor[j] == ends[j] - (first_ + j);
  for (std::uint64_t j = 0; j < count; ++j) offsets[j + 1] += offsets[j];
  // Each list filled from its end by children in increasing order: decreasing order.
  children_->resize(offsets.back());
  std::copy(offsets.begin() + 1, offsets.end(), cursor.begin());
  for (std::uint64_t i = first_; i < end_; ++i) {
    const std::uint64_t p = parent_of(scene_, i);
    if (p >= first_) (*children_)[--cursor[p - first_]] = i;
  }
}

std::span<const std::uint64_t> VelocityProductJacobian::children_of(std::uint64_t i) const {
  const std::uint64_t j = i - first_;
  return std::span<const std::uint64_t>(*children_).subspan((*child_offsets_)[j],
                                                             (*child_offsets_)[j + 1] - (*child_offsets_)[j]);
}

void VelocityProductJacobian::products_after_change(std::uint64_t first, std::uint64_t end,
                                                    std::span<const float> dof_vel, std::vector<float>& c_v) {
  algorithm::forward_kinematics::propagate_link_span_velocities(scene_, links_, dof_vel, first, end);
  const InverseDynamicsInput input{*zero_acc_, links_, *no_forces_, MotionVector{}};
  const InverseDynamicsScratch scratch{c_v, *accelerations_, *forces_};
  if (!depth_first_) copy_entries(*own_forces_, *forces_, first_, end_);
  forward_pass_over(scene_, inertias_, input, scratch, {first, end});
  if (!depth_first_) {
    backward_pass_over(scene_, input, scratch, {first_, end_});
    return;
  }
  backward_pass_over(scene_, input, scratch, {first, end});
  for (std::uint64_t p = parent_of(scene_, first); p != 0; p = parent_of(scene_, p)) {
    backward_pass_at(scene_, input, scratch, p, (*own_forces_)[p], children_of(p));
  }
}

void VelocityProductJacobian::restore(std::uint64_t first, std::uint64_t end, const std::vector<float>& c_v) {
  copy_entries(*base_velocities_, links_.link_velocities, first, end);
  copy_entries(*base_joint_velocities_, links_.joint_velocities, first, end);
  copy_entries(*base_accelerations_, *accelerations_, first, end);
  const auto restore_link = [&](std::uint64_t i) {
    (*forces_)[i] = (*base_forces_)[i];
    const auto& joint = algorithm::link_tree::joint_of(scene_, i);
    copy_entries(c_v, *plus_, joint.dof_vel_start, joint.dof_vel_start + joint.vel_count());
    copy_entries(c_v, *minus_, joint.dof_vel_start, joint.dof_vel_start + joint.vel_count());
  };
  for (std::uint64_t i = first; i < end; ++i) restore_link(i);
  for (std::uint64_t p = parent_of(scene_, first); p != 0; p = parent_of(scene_, p)) restore_link(p);
}

}  // namespace tarvensim_core::pipeline::inertia_force
