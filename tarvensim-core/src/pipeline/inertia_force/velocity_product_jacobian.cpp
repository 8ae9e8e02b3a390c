/*
 * Computes one articulation's velocity-product joint forces and their derivative with respect to
 * its joint velocities, by applying the product rule to the forward and backward passes of inverse
 * dynamics. A first full evaluation fixes the link range and stores per-link terms at the current
 * velocities. Then each velocity degree of freedom sends a unit change down its link's subtree as
 * velocity and acceleration changes, and brings the resulting forces back up through the
 * ancestors, which fills one column of the matrix. The per-link buffers are shared by all columns
 * and indexed from the articulation's first link, so the terms and subtree ends must be rebuilt
 * before any column is computed.
 */
#include "tarvensim_core/pipeline/inertia_force/velocity_product_jacobian.hpp"

#include <algorithm>
#include <array>
#include <cstdint>

#include "algorithm/joint_packets.hpp"
#include "algorithm/link_tree.hpp"
#include "tarven_utils/wide_vectors.hpp"
#include "tarvensim_core/algorithm/forward_kinematics.hpp"
#include "velkora_math/spatial/transform.hpp"

namespace tarvensim_core::pipeline::inertia_force {

namespace {

using algorithm::link_tree::joint_axes;
using algorithm::link_tree::joint_of;
using algorithm::link_tree::parent_of;
using model::articulation::Articulation;
using tarven_utils::mem::object::ObjectPools;
using velkora_math::spatial::spatial_inertia::RigidBodyInertia;
using velkora_math::spatial::spatial_vec::cross_force;
using velkora_math::spatial::spatial_vec::cross_motion;
using velkora_math::spatial::spatial_vec::ordered_dot;
using velkora_math::spatial::transform::TransformPackets;
using velkora_math::spatial::transform::TransposedTransform;

/// The row or column of the articulation's block for degree of freedom `dof`.
Eigen::Index block_index(const Articulation& a, std::uint64_t dof) {
  // The first comparison keeps the unsigned subtraction from wrapping. With dof_start 6 and
  // dof_count 3, dof 8 gives index 2, while 5 and 9 both take the fault call.
  if (dof < a.dof_start || dof - a.dof_start >= a.dof_count) algorithm::link_tree::fault_slicing_out_of_bounds();
  return static_cast<Eigen::Index>(dof - a.dof_start);
}

}  // namespace

// The step's kinematics are copied into `links_`, because each evaluation rewrites velocities
// there. The zero accelerations and zero external forces are filled once here and only serve as
// inputs later, so they must stay zero between evaluations.
VelocityProductJacobian::VelocityProductJacobian(const model::scene::LowPhyScene& scene,
                                                 const model::link::LinkInertias& inertias,
                                                 const data::kinematics::LinkKinematics& links,
                                                 data::kinematics::LinkKinematics& working_links,
                                                 tarven_utils::mem::object::ObjectPoolsCell& pools)
    : scene_(scene),
      inertias_(inertias),
      links_(working_links),
      zero_acc_(ObjectPools::take_sized<std::vector<float>>(pools, scene.num_dof_vel)),
      no_forces_(ObjectPools::take_sized<std::vector<ForceVector>>(pools, scene.links.size())),
      accelerations_(ObjectPools::take<std::vector<MotionVector>>(pools)),
      forces_(ObjectPools::take<std::vector<ForceVector>>(pools)),
      terms_(ObjectPools::take<std::vector<LinkTerms>>(pools)),
      velocity_changes_(ObjectPools::take<std::vector<MotionPackets>>(pools)),
      acceleration_changes_(ObjectPools::take<std::vector<MotionPackets>>(pools)),
      force_changes_(ObjectPools::take<std::vector<ForcePackets>>(pools)),
      subtree_ends_(ObjectPools::take<std::vector<std::uint64_t>>(pools)),
      subtree_marks_(ObjectPools::take<std::vector<std::uint64_t>>(pools)) {
  links_ = links;
  std::ranges::fill(*zero_acc_, 0.0f);
  std::ranges::fill(*no_forces_, ForceVector{});
}

void VelocityProductJacobian::evaluate(const Articulation& a, std::span<const float> dof_vel, std::vector<float>& c_v,
                                       Eigen::MatrixXd& d) {
  // This must come first: it sets `first_`, `end_` and `terms_`, which the subtree index and the
  // columns read.
  products(a, dof_vel, c_v);
  index_subtrees();
  // Zeroing is needed as well as sizing, since a column writes only the rows of its link's subtree
  // and ancestors; rows on other branches stay zero.
  d.setZero(static_cast<Eigen::Index>(a.dof_count), static_cast<Eigen::Index>(a.dof_count));
  if (tarven_utils::has_wide_vectors()) {
    columns_wide(d);
  } else {
    columns_baseline(d);
  }
}

void VelocityProductJacobian::columns(Eigen::MatrixXd& d) {
  for (std::uint64_t j = first_; j < end_; ++j) {
    const auto& joint = joint_of(scene_, j);
    for (std::uint64_t k = 0; k < joint.vel_count(); ++k) {
      // Room for three velocity components. For a joint with three, k = 1 gives {0, 1, 0}, so the
      // joint velocity it yields is the change per unit of that one component.
      std::array<float, 3> unit{};
      unit.at(k) = 1.0f;
      const MotionPackets direction =
          algorithm::forward_kinematics::joint_packets::joint_velocity(joint, std::span(unit).first(joint.vel_count()));
      derivative_along(j, direction, (*terms_)[j - first_].first_row + static_cast<Eigen::Index>(k), d);
    }
  }
}

void VelocityProductJacobian::columns_baseline(Eigen::MatrixXd& d) { columns(d); }

// Same work as the baseline, but built for AVX2, so it may run only after `has_wide_vectors()` has
// returned true.
TARVEN_TARGET_AVX2 void VelocityProductJacobian::columns_wide(Eigen::MatrixXd& d) { columns(d); }

void VelocityProductJacobian::products(const Articulation& a, std::span<const float> dof_vel,
                                       std::vector<float>& c_v) {
  const algorithm::link_tree::LinkSpan all = algorithm::link_tree::articulation_links(scene_, a);
  first_ = all.first;
  end_ = all.end;
  // Velocities are propagated before the terms are gathered, because the loop below copies link
  // and joint velocities out of `links_`.
  algorithm::forward_kinematics::propagate_articulation_velocities(scene_, links_, dof_vel, a);
  articulation_inverse_dynamics(scene_, inertias_, {*zero_acc_, links_, *no_forces_, MotionVector{}},
                                {c_v, *accelerations_, *forces_}, a);
  algorithm::link_tree::checked_block(std::span<const float>(c_v), a.dof_start, a.dof_count);
  terms_->clear();
  for (std::uint64_t i = first_; i < end_; ++i) {
    const auto& joint = joint_of(scene_, i);
    const auto axes = joint_axes(scene_, joint);
    const Eigen::Index first_row = block_index(a, joint.dof_vel_start);
    // Checks the joint's last degree of freedom too, since `joint_forces` later adds the axis
    // number to `first_row` without a check of its own. The emptiness test keeps size() - 1 from
    // wrapping.
    if (!axes.empty()) block_index(a, joint.dof_vel_start + axes.size() - 1);
    const MotionPackets velocity = MotionPackets::of(links_.link_velocities[i]);
    const RigidBodyInertia& inertia = inertias_.inertias[i];
    terms_->push_back({TransformPackets::of(links_.parent_transforms[i]),
                       TransposedTransform(links_.parent_transforms[i]), velocity,
                       MotionPackets::of(links_.joint_velocities[i]), inertia.apply_inertia(velocity),
                       inertia.packets(),
                       parent_of(scene_, i), first_row, axes, scene_.links[i].is_virtual});
  }
  // Resizing leaves old values in place; a column reads only entries it has itself written, which
  // the marks ensure.
  const std::uint64_t count = end_ - first_;
  velocity_changes_->resize(count);
  acceleration_changes_->resize(count);
  force_changes_->resize(count);
}

void VelocityProductJacobian::index_subtrees() {
  const std::uint64_t count = end_ - first_;
  auto& ends = *subtree_ends_;
  // Parents come before their children, so a link's descendants lie in [i, end_i).
  ends.resize(count);
  for (std::uint64_t i = first_; i < end_; ++i) ends[i - first_] = i + 1;
  // Going backwards, a link's end is final before it is passed to its parent. With links 1 to 4
  // and parents 0, 1, 1, 2, link 4 raises the end of link 2 to 5, and link 2 then raises that of
  // link 1 to 5. The span [2, 5) also covers link 3, which is no descendant of 2, hence the marks.
  for (std::uint64_t i = end_; i-- > first_;) {
    const std::uint64_t p = (*terms_)[i - first_].parent;
    if (p >= first_) ends[p - first_] = std::max(ends[p - first_], ends[i - first_]);
  }
  subtree_marks_->assign(count, 0);
}

// Projects a link's force change onto each of its joint axes, giving that joint's rows of the
// column. The force must already include everything passed up from the link's children.
void VelocityProductJacobian::joint_forces(const LinkTerms& link, const ForcePackets& force, Eigen::Index column,
                                           Eigen::MatrixXd& d) const {
  for (std::size_t k = 0; k < link.axes.size(); ++k) {
    d(link.first_row + static_cast<Eigen::Index>(k), column) = static_cast<double>(ordered_dot(link.axes[k], force));
  }
}

void VelocityProductJacobian::derivative_along(std::uint64_t j, const MotionPackets& joint_direction,
                                               Eigen::Index column, Eigen::MatrixXd& d) {
  // Entries by index from first_, through pointers: the stores of the packets would
  // otherwise reload each vector's data pointer after them.
  const LinkTerms* const terms = terms_->data();
  MotionPackets* const velocity = velocity_changes_->data();
  MotionPackets* const acceleration = acceleration_changes_->data();
  ForcePackets* const force = force_changes_->data();
  std::uint64_t* const marks = subtree_marks_->data();
  const std::uint64_t root = j - first_, end = (*subtree_ends_)[root] - first_;
  // δf_i = I_i·δa_i + δv_i ×* h_i + v_i ×* (I_i·δv_i), stored by each branch itself (merged,
  // the two would meet in memory); a virtual link carries no force.
  const auto put_force_change = [&](std::uint64_t i, const MotionPackets& dv, const MotionPackets& da) {
    if (terms[i].is_virtual) {
      // The zero has to be stored, because the backward pass adds the children's forces onto this
      // entry and passes the sum on.
      force[i] = ForcePackets{};
      return;
    }
    const auto& inertia = terms[i].inertia;
    force[i] = inertia.apply(da) + cross_force(dv, terms[i].momentum) +
               cross_force(terms[i].velocity, inertia.apply(dv));
  };
  // Marks hold the link index j, so they need no clearing between columns: another link's marks
  // don't match, and further columns of the same joint mark the same links.
  marks[root] = j;
  {
    const MotionPackets& dv = joint_direction;
    // Both factors of the velocity cross product change at this link, hence two terms. Below it
    // the joint velocities are fixed, so only the link velocity's change enters, plus the parent's
    // transformed acceleration change.
    const MotionPackets da = cross_motion(dv, terms[root].joint_velocity) + cross_motion(terms[root].velocity, dv);
    velocity[root] = dv;
    acceleration[root] = da;
    put_force_change(root, dv, da);
  }
  for (std::uint64_t i = root + 1; i < end; ++i) {
    const std::uint64_t p = terms[i].parent;
    // Testing p < j first also keeps p - first_ from wrapping for a parent before the
    // articulation.
    if (p < j || marks[p - first_] != j) continue;
    marks[i] = j;
    const MotionPackets dv = terms[i].transform.transform_motion(velocity[p - first_]);
    const MotionPackets da =
        terms[i].transform.transform_motion(acceleration[p - first_]) + cross_motion(dv, terms[i].joint_velocity);
    velocity[i] = dv;
    acceleration[i] = da;
    put_force_change(i, dv, da);
  }
  // Children come after parents, so in reverse order force[i] is complete when it is projected and
  // handed up. The root is left out because its parent's entry was not set for this column.
  for (std::uint64_t i = end; i-- > root + 1;) {
    if (marks[i] != j) continue;
    joint_forces(terms[i], force[i], column, d);
    const std::uint64_t p = terms[i].parent - first_;
    force[p] = force[p] + terms[i].transposed.force(force[i]);
  }
  ForcePackets f = force[root];
  joint_forces(terms[root], f, column, d);
  // Ancestors keep their velocities and accelerations, so their own forces don't change and the
  // single force from below is just transformed from link to link. A local value carries it, and
  // the walk ends when the parent is 0.
  for (std::uint64_t c = root, p = terms[root].parent; p != 0; c = p - first_, p = terms[c].parent) {
    f = terms[c].transposed.force(f);
    joint_forces(terms[p - first_], f, column, d);
  }
}

}  // namespace tarvensim_core::pipeline::inertia_force
