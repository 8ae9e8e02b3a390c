/*
 * Builds a scene link by link, growing the scene's lists together with the separate lists of
 * inertias, armatures and friction losses so that their indices keep matching. The constructor
 * creates link 0, the world, and each added link brings one joint with it. Parents, materials and
 * mocap bodies must be added before whatever refers to them by index. The two compute methods
 * derive their tables from the links and joints present at the call, so they belong after the last
 * add_link.
 */
#include "tarvensim_core/model/scene_builder/low_phy_scene_builder.hpp"

#include <utility>

#include <fmt/core.h>

#include "tarven_utils/fault.hpp"
#include "tarven_utils/float_ops.hpp"
#include "tarvensim_core/model/absent_index.hpp"

namespace tarvensim_core::model::scene_builder {

namespace {

using joint::LowJointKind;
using velkora_math::spatial::spatial_vec::Motion;
using velkora_math::spatial::spatial_vec::SpatialVector;

/// A limit bound counts when it is finite (NaN and ±∞ are no bound).
bool has_bound(float lower, float upper) { return std::isfinite(lower) || std::isfinite(upper); }

/// The joint's motion-subspace columns in its joint frame.
void append_axes(std::vector<SpatialVector<Motion>>& axes, LowJointKind kind, const Eigen::Vector3f& a) {
  const Eigen::Vector3f zero = Eigen::Vector3f::Zero();
  // The angular part comes first in from_parts. Joints with three degrees of freedom ignore the
  // given axis and use the unit axes.
  switch (kind) {
    case LowJointKind::Hinge:
      axes.push_back(SpatialVector<Motion>::from_parts(a, zero));
      return;
    case LowJointKind::Slide:
      axes.push_back(SpatialVector<Motion>::from_parts(zero, a));
      return;
    case LowJointKind::Spherical:
      for (int k = 0; k < 3; ++k) axes.push_back(SpatialVector<Motion>::from_parts(Eigen::Vector3f::Unit(k), zero));
      return;
    case LowJointKind::Translation:
      for (int k = 0; k < 3; ++k) axes.push_back(SpatialVector<Motion>::from_parts(zero, Eigen::Vector3f::Unit(k)));
      return;
  }
}

}  // namespace

LowPhySceneBuilder::LowPhySceneBuilder(const options::Options& options) {
  scene.shape_axis = options.shape_axis;
  scene.links.emplace_back();  // the world link
  // The world link needs an entry too, or each later inertia would sit one place before its link.
  link_inertias.inertias.emplace_back();
}

// Returns the new link's index. Since the parent must already exist, parents precede their
// children and no cycle can form.
std::uint64_t LowPhySceneBuilder::add_link(const LinkDesc& desc) {
  const std::uint64_t n = scene.links.size();
  if (desc.parent >= n) tarven_utils::fault(fmt::format("Invalid parent link index {}", desc.parent));

  const LowJointKind kind = desc.kind;
  const std::uint64_t nv = joint::vel_count(kind);
  // Read before the totals grow at the end, these are the new joint's first coordinates. After a
  // single ball joint they are 4 and 3, as a quaternion has one value more than the angular rate.
  const std::uint64_t pos = scene.num_dof_pos;
  const std::uint64_t vel = scene.num_dof_vel;
  // Relies on the enumerators of the single-axis kinds being declared before Spherical.
  const bool one_dof = kind < LowJointKind::Spherical;

  joint_friction_losses.friction_losses.push_back(desc.friction_loss);

  // Damping and spring of a one-degree-of-freedom joint: a mass-relative damping
  // b = 2ζω is an acceleration damping (clamped at 0), an absolute one a viscous
  // joint damping (only when positive).
  if (one_dof && desc.spring_mode != SpringMode::None) {
    // Both lists grow in either mode, one indexed by velocity coordinate and the other by joint. A
    // spring_b of 3 is stored as 3 and 0 when mass-relative, as 0 and 3 when absolute.
    const bool mass_relative = desc.spring_mode == SpringMode::MassRelative;
    scene.dof_acc_dampings.push_back(mass_relative ? tarven_utils::fmax(desc.spring_b, 0.0f) : 0.0f);
    scene.joint_force_dampings.push_back(!mass_relative && desc.spring_b > 0.0f ? desc.spring_b : 0.0f);
    scene.dof_springs.push_back({pos, vel, desc.spring_a, desc.spring_target, mass_relative});
  } else {
    scene.joint_force_dampings.push_back(0.0f);
    scene.dof_acc_dampings.insert(scene.dof_acc_dampings.end(), nv, 0.0f);
  }

  // The joint's kind decides which list this index refers to, as single-axis and spherical limits
  // are stored apart.
  std::uint64_t limit_index = kAbsentIndex;
  if (has_bound(desc.lower, desc.upper)) {
    constraint::DofConstraintSet& limits = scene.dof_constraints;
    if (one_dof) {
      limit_index = limits.dof_limits.size();
      limits.dof_limits.push_back({desc.limit_force, vel, pos, desc.lower, desc.upper});
    } else if (kind == LowJointKind::Spherical) {
      limit_index = limits.spherical_limits.size();
      limits.spherical_limits.push_back({desc.limit_force, vel, pos, desc.upper});
    }
  }

  const std::uint64_t joint_index = scene.joints.size();
  scene.joints.joints.push_back({pos, vel, limit_index, n, desc.friction_damping, desc.friction_impedance, desc.axis,
                                 desc.joint_param, kind});
  joint_armatures.armatures.push_back(desc.armature);
  append_axes(scene.dof_axes.axes, kind, desc.axis);
  scene.num_dof_pos += joint::pos_count(kind);
  scene.num_dof_vel += nv;

  // The reference is taken after the list has grown and is used only until the return, with no
  // further growth in between that could invalidate it.
  link::Link& added = scene.links.emplace_back();
  added.parent = desc.parent;
  added.joint_frame = desc.joint_frame;
  added.joint = joint_index;
  added.is_virtual = !desc.inertia.has_value();
  link_inertias.inertias.push_back(desc.inertia.value_or(velkora_math::spatial::spatial_inertia::RigidBodyInertia{}));
  scene.links[desc.parent].children.push_back(n);
  return n;
}

std::uint64_t LowPhySceneBuilder::add_mocap(const velkora_math::spatial::transform::PluckerTransform& pose) {
  scene.mocaps.push_back({{}, pose});
  return scene.mocaps.size() - 1;
}

std::uint64_t LowPhySceneBuilder::add_material(const collider::PhysMaterial& material) {
  phys_materials.materials.push_back(material);
  return phys_materials.materials.size() - 1;
}

LowPhySceneBuilder& LowPhySceneBuilder::add_collider(const collider::Collider& collider) {
  const collider::CollisionMask& mask = collider.collision_mask;
  // A single zero field is accepted; only both together are refused.
  if (mask.collide_group == 0 && mask.collide_with == 0) {
    tarven_utils::fault("collision mask of the collider is all zero. no need add it for collision");
  }
  const std::size_t material_count = phys_materials.materials.size();
  if (collider.material_index >= material_count) {
    tarven_utils::fault(fmt::format("material_index {} out of range ({})", collider.material_index, material_count));
  }

  const bool on_mocap = collider.parent.kind == collider::BodyKind::Mocap;
  const std::size_t owners = on_mocap ? scene.mocaps.size() : scene.links.size();
  if (collider.parent.index >= owners) {
    tarven_utils::fault(fmt::format("collider owner {} index {} out of range ({})", on_mocap ? "mocap" : "link",
                                    collider.parent.index, owners));
  }
  std::vector<std::uint64_t>& owner_colliders =
      on_mocap ? scene.mocaps[collider.parent.index].colliders : scene.links[collider.parent.index].colliders;
  // The size before the push is the new collider's index, so these two lines must keep their
  // order.
  owner_colliders.push_back(scene.colliders.size());
  scene.colliders.push_back(collider);
  return *this;
}

// Groups the links into articulations, each a consecutive run that starts at a child of the world.
// With parents 0, 1, 0, 3 for links 1 to 4 the runs are 1–2 and 3–4; a fifth link with parent 1
// would fault, because its run is already closed.
void LowPhySceneBuilder::compute_articulations() {
  articulation::ArticulationSet& set = scene.articulations;
  set.reset(scene.links.size());

  // The open articulation: first link, link count, acceleration-damping flag.
  struct Open {
    std::uint64_t start;
    std::uint64_t count;
    bool has_acc_damping;
  };
  std::optional<Open> open;
  std::uint64_t offset = 0;

  const auto close = [&](const Open& o) {
    // Each articulation gets a dense square block of the mass matrix, starting at offset: 6 and
    // then 2 degrees of freedom give blocks at 0 and 36, 40 entries in total.
    articulation::Articulation built(scene.links, scene.joints, o.start, o.count, offset, o.has_acc_damping);
    set.mass_matrix_size += built.dof_count * built.dof_count;
    offset += built.dof_count * built.dof_count;
    for (std::uint64_t i = o.start; i < o.start + o.count; ++i) set.link_articulation[i] = set.articulations.size();
    set.articulations.push_back(std::move(built));
  };

  for (std::uint64_t i = 1; i < scene.links.size(); ++i) {
    const std::optional<std::uint64_t>& parent = scene.links[i].parent;
    if (!parent) tarven_utils::fault("parent must exist for non-base link");
    if (*parent == 0) {
      if (open) close(*open);
      open = Open{i, 1, false};
    } else {
      if (!open) tarven_utils::fault("builder must exist");
      if (*parent < open->start) tarven_utils::fault("assertion failed: parent >= builder.link_start");
      open->count += 1;
    }
    // One damped coordinate flags the whole articulation. This follows the branch above so that a
    // root link's joint counts towards its own run.
    const joint::LowJoint& joint = scene.joints[scene.links[i].joint];
    for (std::uint64_t d = joint.dof_vel_start; d < joint.dof_vel_start + joint.vel_count(); ++d) {
      if (scene.dof_acc_dampings[d] > 0.0f) open->has_acc_damping = true;
    }
  }
  // A run is otherwise closed only by the next root, so the last one is closed here; a scene with
  // just the world has none.
  if (open) close(*open);
}

// Inverts the joints' velocity ranges: if link 2's joint starts at 3 and has three coordinates,
// entries 3 to 5 become 2.
void LowPhySceneBuilder::compute_dof_to_link() {
  scene.dof_to_link.assign(scene.num_dof_vel, 0);
  for (std::uint64_t i = 1; i < scene.links.size(); ++i) {
    const joint::LowJoint& joint = scene.joints[scene.links[i].joint];
    for (std::uint64_t d = joint.dof_vel_start; d < joint.dof_vel_start + joint.vel_count(); ++d) {
      scene.dof_to_link[d] = i;
    }
  }
}

}  // namespace tarvensim_core::model::scene_builder
