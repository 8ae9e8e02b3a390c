/*
 * Turns the EqualityModel into solver rows at each step and keeps the solved impulses for the next
 * one. build_constraint_island first unites links that a constraint ties together.
 * build_constraints clears the pushed marks, then pushes connect and weld rows through RowWriter
 * and joint rows through push_joint_row, handing over each slot's stored lambda.
 * post_constraint_solved walks the same slots in the same order to store the new impulses, so the
 * push order and that walk must stay in step.
 */
#include "tarvensim_equality/low/constraint/build_equality_constraints.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include <fmt/core.h>

#include "tarven_utils/fault.hpp"
#include "tarven_utils/mem/object/object_pools.hpp"
#include "tarvensim_core/data/kinematics/dof_kinematics.hpp"
#include "tarvensim_core/data/kinematics/global_transforms.hpp"
#include "tarvensim_core/data/kinematics/link_kinematics.hpp"
#include "tarvensim_core/model/scene/low_phy_scene.hpp"
#include "tarvensim_core/pipeline/constraints/jacobian/link_pair_linear_constraint_jacobi.hpp"
#include "tarvensim_core/pipeline/constraints/jacobian/link_rot_constraint_jacobi.hpp"
#include "tarvensim_core/pipeline/forward/dof_world_axes.hpp"
#include "tarvensim_core/query/query.hpp"
#include "tarvensim_core/utils/link_traversal_path.hpp"
#include "tarvensim_equality/low/constraint/equality_constraint_data.hpp"
#include "tarvensim_equality/low/constraint/get_force_params.hpp"
#include "tarvensim_equality/low/model/equality_model.hpp"
#include "trace_quaternion.hpp"

namespace tarvensim_equality::low::constraint {

namespace {

namespace plugin = tarvensim_core::pipeline::constraints::plugin;
namespace jacobian = tarvensim_core::pipeline::constraints::jacobian;
namespace buffer = tarvensim_core::pipeline::constraints::buffer;
using model::Entity;
using model::EqualityModel;
using tarven_utils::mem::object::Guard;
using tarven_utils::mem::object::ObjectPools;
using tarvensim_core::data::kinematics::DofKinematics;
using tarvensim_core::data::kinematics::GlobalTransforms;
using tarvensim_core::data::kinematics::LinkKinematics;
using tarvensim_core::model::scene::LowPhyScene;
using tarvensim_core::pipeline::forward::DofWorldAxes;
using tarvensim_core::utils::LinkTraversalPath;
using velkora_math::spatial::transform::PluckerTransform;

/// (x, y, z, w) as a quaternion.
Eigen::Quaternionf quaternion(const std::array<float, 4>& xyzw) { return {xyzw[3], xyzw[0], xyzw[1], xyzw[2]}; }

// A vector as a quaternion with zero scalar part, the form in which an angular velocity enters a
// quaternion product.
Eigen::Quaternionf pure(const Eigen::Vector3f& v) { return {0.0f, v.x(), v.y(), v.z()}; }

const tarvensim_core::model::joint::LowJoint& joint_at(const LowPhyScene& scene, std::uint64_t joint) {
  if (joint >= scene.joints.size()) {
    tarven_utils::fault(fmt::format("joint index {} out of range ({})", joint, scene.joints.size()));
  }
  return scene.joints[joint];
}

/// One end of a connect or weld in the current state.
struct End {
  // Refers into GlobalTransforms, so an End must not be used once those transforms are gone or
  // moved.
  const PluckerTransform& transform;
  std::uint64_t link;
  /// World point of the end's anchor.
  Eigen::Vector3f point;
  /// Angular velocity, and velocity of the anchor point (world).
  Eigen::Vector3f omega;
  Eigen::Vector3f velocity;
};

/// Appends the rows of one world's equality constraints.
class RowWriter {
public:
  RowWriter(plugin::ConstraintBuildContext& ctx, const LowPhyScene& scene, const LinkKinematics& links,
            const GlobalTransforms& transforms, const DofWorldAxes& axes)
      : ctx_(ctx),
        scene_(scene),
        links_(links),
        transforms_(transforms),
        axes_(axes),
        path_a_(ObjectPools::take<LinkTraversalPath>(ctx.pools)),
        path_b_(ObjectPools::take<LinkTraversalPath>(ctx.pools)) {
    // The buffers come from the pool and serve every connect and weld of this writer. All six
    // optionals are filled here, which is why clear dereferences them without a check.
    for (auto& row : rows_) row.emplace(ObjectPools::take_sized<std::vector<float>>(ctx.pools, scene.num_dof_vel));
  }

  /// Pushes the three translational rows of a connect (or a weld) whose ends are at
  /// `anchor_a` and `anchor_b` (`slots` are its three row slots); returns the two ends.
  std::pair<End, End> translation(const Entity& entity_a, const Eigen::Vector3f& anchor_a, const Entity& entity_b,
                                  const Eigen::Vector3f& anchor_b, const RowForceModel& force,
                                  std::span<EqualityRowSlot> slots) {
    // Rebuilds the two link paths that rotation later reads, so a weld must call translation
    // immediately before rotation. Error and velocity are both b minus a along the world axes:
    // with a's point at height 1 and b's at 1.2, the z row has error 0.2.
    const End a = end(entity_a, anchor_a), b = end(entity_b, anchor_b);
    path_a_->rebuild_from(scene_.links, a.link, false);
    path_b_->rebuild_from(scene_.links, b.link, false);
    const Eigen::Vector3f error = b.point - a.point;
    const Eigen::Vector3f velocity = b.velocity - a.velocity;
    for (int k = 0; k < 3; ++k) {
      std::vector<float>& row = clear(k);
      jacobian::LinkPairLinearConstraintJacobi{
          scene_, *path_a_, *path_b_, axes_, a.point, b.point, Eigen::Vector3f::Unit(k)}
          .write_to_slice(row);
      push(row, force.params(error[k], velocity[k], ctx_.timestep), slots[k]);
    }
    return {a, b};
  }

  /// Pushes the three rotational rows of a weld whose translational rows gave the
  /// ends `a` and `b` (the paths are still theirs); `slots` are its rotational slots.
  void rotation(const model::LowEqualityWeld& weld, const End& a, const End& b, const RowForceModel& force,
                std::span<EqualityRowSlot> slots) {
    // The stored rotation maps world to body; its transpose gives the body's orientation in the
    // world, which the quaternion products need.
    const Eigen::Quaternionf q_a = trace_quaternion(a.transform.rotation.transpose());
    const Eigen::Quaternionf q_b = trace_quaternion(b.transform.rotation.transpose());
    const Eigen::Quaternionf q_t = q_a * quaternion(weld.relative_rotation);
    const Eigen::Quaternionf left = q_b.conjugate();
    // The product is b's remaining rotation to its target and becomes the identity when the weld
    // holds. Its vector part is the axis times the sine of half the angle, so being 10 degrees off
    // with scale 1 gives a length of about 0.087.
    const Eigen::Vector3f error = weld.torque_scale * (left * q_t).vec();
    // This is the time derivative of the error quaternion, with the factor one half applied on the
    // next line. It is a minus b because the error contains q_a directly and q_b conjugated.
    const Eigen::Quaternionf rate = left * pure(a.omega - b.omega) * q_t;
    const Eigen::Vector3f velocity = weld.torque_scale * 0.5f * rate.vec();
    for (int k = 0; k < 3; ++k) {
      std::vector<float>& row = clear(3 + k);
      jacobian::LinkRotConstraintJacobi{
          scene_, *path_a_, *path_b_, axes_, q_t, left, Eigen::Vector3f::Unit(k), weld.torque_scale}
          .write_to_slice(row);
      push(row, force.params(error[k], velocity[k], ctx_.timestep), slots[k]);
    }
  }

private:
  End end(const Entity& entity, const Eigen::Vector3f& anchor) const {
    const std::uint64_t index = entity.transform_index(scene_.links.size());
    if (index >= transforms_.transforms.size()) {
      tarven_utils::fault(fmt::format("body transform {} out of range ({})", index, transforms_.transforms.size()));
    }
    const PluckerTransform& transform = transforms_.transforms[index];
    const std::uint64_t link = entity.kinematic_link();
    const Eigen::Vector3f point = transform.rotation.transpose() * anchor + transform.translation;
    const auto twist = LinkKinematics::get_link_velocity_base(links_.link_velocities, link, transforms_);
    const Eigen::Vector3f omega = twist.angular();
    // The twist's linear part is the velocity at the world origin, so the anchor's world point is
    // the lever arm. With no linear part, omega (0, 0, 2) and point (1, 0, 0) give (0, 2, 0).
    const Eigen::Vector3f velocity = twist.linear() + omega.cross(point);
    return {transform, link, point, omega, velocity};
  }

  std::vector<float>& clear(int k) {
    // Zeroed before each use because the row still holds the Jacobian of the previous constraint.
    std::vector<float>& row = **rows_[k];
    std::fill(row.begin(), row.end(), 0.0f);
    return row;
  }

  void push(const std::vector<float>& row, const tarvensim_core::pipeline::constraints::force::ForceParams& params,
            EqualityRowSlot& slot) {
    // The slot's lambda is the impulse last stored for this row. The push result is recorded
    // because post_constraint_solved counts only pushed slots.
    slot.pushed = ctx_.equality.push(buffer::dense_segment(row, 0, row.size(), 0), params, slot.lambda).first;
  }

  plugin::ConstraintBuildContext& ctx_;
  const LowPhyScene& scene_;
  const LinkKinematics& links_;
  const GlobalTransforms& transforms_;
  const DofWorldAxes& axes_;
  Guard<LinkTraversalPath> path_a_;
  Guard<LinkTraversalPath> path_b_;
  /// Dense rows over all degrees of freedom: translation x, y, z, rotation x, y, z.
  std::array<std::optional<Guard<std::vector<float>>>, 6> rows_;
};

/// The row of joint coupling `coupling`; its slot records whether it was pushed.
void push_joint_row(plugin::ConstraintBuildContext& ctx, const LowPhyScene& scene, const DofKinematics& dofs,
                    const model::LowEqualityJoint& coupling, EqualityRowSlot& slot) {
  const auto& joint_a = joint_at(scene, coupling.joint_a);
  const auto position = [&](const tarvensim_core::model::joint::LowJoint& joint) {
    return dofs.dof_pos.at(joint.dof_pos_start) - joint.joint_param;
  };
  const float x_a = position(joint_a);
  const float v_a = dofs.dof_vel.at(joint_a.dof_vel_start);
  const auto& c = coupling.polycoeff;
  float error = x_a - c[0];
  float velocity = v_a;
  std::array<buffer::JacobianEntry, 2> entries{{{joint_a.dof_vel_start, 1.0f}}};
  std::size_t count = 1;
  if (coupling.joint_b) {
    const auto& joint_b = joint_at(scene, *coupling.joint_b);
    const float x = position(joint_b);
    // The slope is the derivative of the polynomial in joint_b's position, so velocity is the
    // exact rate of the error. With c = (0.1, 2, 0, 0, 0), x_a 0.5 and x 0.1, the error is 0.5 -
    // 0.1 - 0.2 = 0.2 and the Jacobian entries are 1 and -2.
    const float slope = c[1] + 2.0f * c[2] * x + 3.0f * c[3] * x * x + 4.0f * c[4] * x * x * x;
    error = x_a - c[0] - c[1] * x - c[2] * x * x - c[3] * x * x * x - c[4] * x * x * x * x;
    velocity = v_a - dofs.dof_vel.at(joint_b.dof_vel_start) * slope;
    const buffer::JacobianEntry b{joint_b.dof_vel_start, -slope};
    if (b.column == entries[0].column) {
      // A joint coupled to itself: one entry, 1 − σ.
      entries[0].value += b.value;
    } else {
      entries[1] = b;
      count = 2;
      // Keeps the entries in ascending column order: with joint_a in column 7 and joint_b in
      // column 3, joint_b's entry goes first.
      if (b.column < entries[0].column) std::swap(entries[0], entries[1]);
    }
  }
  const auto params = get_force_params(coupling.force_model, error, velocity, ctx.timestep);
  slot.pushed = ctx.equality.push(std::span(entries).first(count), params, slot.lambda).first;
}

}  // namespace

std::string_view BuildEqualityConstraints::name() const { return "equality"; }

bool BuildEqualityConstraints::is_active(const tarvensim_core::model::Model& model) const {
  // A relaxed load is enough to read the flag by itself; it orders no other memory.
  return tarvensim_core::query::query<const EqualityModel&>(model.store()).enabled.load(std::memory_order_relaxed);
}

void BuildEqualityConstraints::build_constraint_island(tarvensim_core::pipeline::union_::UnionContext& ctx) const {
  const auto& [equality, scene] =
      tarvensim_core::query::query<const EqualityModel&, const LowPhyScene&>(ctx.model.store());
  // A row between two moving links couples their motion, so they must share an island. An end that
  // is not a moving link joins nothing.
  const auto unite_ends = [&](const Entity& a, const Entity& b) {
    if (a.is_moving_link() && b.is_moving_link()) ctx.unite_two_link_constraint(a.index, b.index);
  };
  for (const auto& connect : equality.equality_connects) {
    if (connect.active) unite_ends(connect.entity_a, connect.entity_b);
  }
  for (const auto& weld : equality.equality_welds) {
    if (weld.active) unite_ends(weld.entity_a, weld.entity_b);
  }
  for (const auto& coupling : equality.equality_joints) {
    // A coupling without joint_b acts on one joint alone and ties no second link to it.
    if (!coupling.active || !coupling.joint_b) continue;
    ctx.unite_two_link_constraint(joint_at(scene, coupling.joint_a).link, joint_at(scene, *coupling.joint_b).link);
  }
}

void BuildEqualityConstraints::build_constraints(plugin::ConstraintBuildContext& ctx) const {
  using tarvensim_core::query::query;
  const auto& [equality, scene] = query<const EqualityModel&, const LowPhyScene&>(ctx.model.store());
  auto [links, transforms, data, axes] =
      query<const LinkKinematics&, const GlobalTransforms&, EqualityConstraintData&, const DofWorldAxes&>(ctx.world);
  const auto& dofs = query<const DofKinematics&>(std::as_const(ctx.world));

  // `pushed` describes this step only.
  for (auto* slots : {&data.connect_rows, &data.weld_rows, &data.joint_rows}) {
    // Slots of inactive constraints are reset too; a stale mark would make post_constraint_solved
    // assign a later row's impulse to the wrong slot.
    for (auto& slot : *slots) slot.pushed = false;
  }

  // Taking the smallest count keeps the indexing in range if the world's data and the model differ
  // in size. A connect counts only if all three of its slots exist.
  const std::size_t connects =
      std::min({equality.equality_connects.size(), data.connect_active.size(), data.connect_rows.size() / 3});
  const std::size_t welds =
      std::min({equality.equality_welds.size(), data.weld_active.size(), data.weld_rows.size() / 6});
  if (connects + welds > 0) {
    RowWriter writer(ctx, scene, links, transforms, axes);
    for (std::size_t i = 0; i < connects; ++i) {
      if (!data.connect_active[i]) continue;
      const auto& c = equality.equality_connects[i];
      writer.translation(c.entity_a, c.anchor_a, c.entity_b, c.anchor_b, RowForceModel(c.force_model),
                         std::span(data.connect_rows).subspan(3 * i, 3));
    }
    for (std::size_t i = 0; i < welds; ++i) {
      if (!data.weld_active[i]) continue;
      const auto& w = equality.equality_welds[i];
      const RowForceModel force(w.force_model);
      const auto slots = std::span(data.weld_rows).subspan(6 * i, 6);
      // Weld i owns slots 6i to 6i + 5, translation first: weld 1 uses 6 to 8 for translation and
      // 9 to 11 for rotation.
      const auto [a, b] = writer.translation(w.entity_a, w.anchor_a, w.entity_b, w.anchor_b, force, slots.first(3));
      writer.rotation(w, a, b, force, slots.last(3));
    }
  }
  const std::size_t couplings = std::min(equality.equality_joints.size(), data.joint_rows.size());
  for (std::size_t j = 0; j < couplings; ++j) {
    // Joints are switched by the model's own flag, while connects and welds above use the flags in
    // the world's data.
    if (equality.equality_joints[j].active) {
      push_joint_row(ctx, scene, dofs, equality.equality_joints[j], data.joint_rows[j]);
    }
  }
}

void BuildEqualityConstraints::post_constraint_solved(plugin::ConstraintSolvedContext& ctx) const {
  auto& data = tarvensim_core::query::query<EqualityConstraintData&>(ctx.world);
  // Counts solved rows, not slots. If one connect was skipped, the next pushed three, and a joint
  // pushed one, rows 0 to 2 go to the second connect and row 3 to the joint. A slot that was not
  // pushed keeps its old lambda.
  std::uint64_t row = 0;
  const std::uint64_t rows = ctx.equality_rows.size();
  for (auto* slots : {&data.connect_rows, &data.weld_rows, &data.joint_rows}) {
    for (auto& slot : *slots) {
      if (row == rows) return;
      if (!slot.pushed) continue;
      slot.lambda = ctx.equality_impulse(row);
      ++row;
    }
  }
}

}  // namespace tarvensim_equality::low::constraint
