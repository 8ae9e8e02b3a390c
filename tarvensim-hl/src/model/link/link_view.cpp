/*
 * Reads and changes one user-level link through the low-level link that carries it, using the
 * carrying index and an optional offset between the two frames. Stored rotations map world to
 * link, so the code transposes them to go from link to world. External loads are converted to the
 * carrying frame before they are added. Mass, centre and inertia overrides all end in
 * override_mass_properties, which keeps two per-state tables in step: the user link's own inertia
 * and that of the carrying link.
 */
#include "tarvensim_hl/model/link/link_view.hpp"

#include <algorithm>
#include <cmath>

#include <Eigen/Eigenvalues>

#include "index_check.hpp"
#include "tarven_utils/fault.hpp"
#include "tarvensim_core/data/dynamics/dynamics_data.hpp"
#include "tarvensim_core/data/kinematics/global_transforms.hpp"
#include "tarvensim_core/data/kinematics/link_kinematics.hpp"
#include "tarvensim_core/model/link/link_inertias.hpp"
#include "tarvensim_core/query/query.hpp"
#include "tarvensim_hl/model/link/link_modules.hpp"
#include "tarvensim_hl/model/link/low_link_ops.hpp"
#include "tarvensim_hl/model/transform_ops.hpp"

namespace tarvensim_hl::model::link {

namespace {

using tarvensim_core::data::dynamics::DynamicsData;
using tarvensim_core::data::kinematics::GlobalTransforms;
using tarvensim_core::data::kinematics::LinkKinematics;
using velkora_math::SymmetricMat3;
using velkora_math::spatial::spatial_inertia::RigidBodyInertia;
using velkora_math::spatial::spatial_vec::Force;
using velkora_math::spatial::spatial_vec::SpatialVector;

bool positive(float v) { return std::isfinite(v) && v > 0.0f; }

/// |c|²·1 − c·cᵀ: the parallel-axis term per unit mass.
Eigen::Matrix3f parallel_axis(const Eigen::Vector3f& c) {
  // For c = (0, 0, 2) this is diag(4, 4, 0): moving along z adds nothing to the moment about z.
  return c.squaredNorm() * Eigen::Matrix3f::Identity() - c * c.transpose();
}

/// (Ixx, Iyy, Izz, Ixy, Ixz, Iyz) as a symmetric matrix.
Eigen::Matrix3f tensor_of(const std::array<float, 6>& i) {
  Eigen::Matrix3f m;
  m << i[0], i[3], i[4], i[3], i[1], i[5], i[4], i[5], i[2];
  return m;
}

/// Each of three values is at most the sum of the other two plus `tol`.
bool triangle_holds(const Eigen::Vector3f& l, float tol) {
  // Moments (1, 2, 3) sit exactly on the limit, as for a flat body, and the tolerance keeps
  // rounding from rejecting them; (1, 1, 3) fails.
  return l[0] + l[1] + tol >= l[2] && l[0] + l[2] + tol >= l[1] && l[1] + l[2] + tol >= l[0];
}

/// 2⁻¹⁶: relative slack of the triangle inequality of inertia moments.
constexpr float kTriangleSlack = 1.52587890625e-05f;

// The result is a change to be added to another inertia, not a body: its mass may be zero or
// negative.
RigidBodyInertia difference(const RigidBodyInertia& a, const RigidBodyInertia& b) {
  RigidBodyInertia d;
  d.inertia = SymmetricMat3::from_matrix(a.inertia.to_matrix() - b.inertia.to_matrix());
  d.mass = a.mass - b.mass;
  d.first_moment = a.first_moment - b.first_moment;
  return d;
}

/// A vector of the link's frame (`local`) or of the world in the frame of the
/// carrying low-level link whose stored rotation is `e` (= Rᵀ): e·v for a world
/// vector, R_O·v for a link at offset O, v itself otherwise.
Eigen::Vector3f in_carrying_frame(const LowLinkMap& low_map, const Eigen::Matrix3f& e, const Eigen::Vector3f& v,
                                  bool local) {
  if (!local) return e * v;
  if (low_map.offset) return low_map.offset->rotation.transpose() * v;
  return v;
}

}  // namespace

// The qualifier is needed, since the unqualified name would find this member and not the free
// function.
std::uint64_t LinkView::carrying_index() const { return link::carrying_index(low_map, scene.links.size()); }

// Takes the carrying link's entry and applies the offset to it; without an offset the two frames
// coincide.
PluckerTransform LinkView::get_transform_from_low(std::span<const PluckerTransform> transforms) const {
  return place_in(at_checked(transforms, carrying_index()), low_map.offset);
}

Pose LinkView::get_pose(const tarvensim_core::data::InstanceState& state) const {
  return pose_from_transform(get_transform_from_low(state.get<GlobalTransforms>().transforms));
}

// Returns angular then linear velocity in world axes, the linear part at the user link's origin.
std::array<float, 6> LinkView::get_vel(const tarvensim_core::data::InstanceState& state) const {
  // The empty braces give six zeros: a mocap link reports no velocity.
  if (low_map.kind == LowLinkKind::Mocap) return {};
  const LinkKinematics& kinematics = state.get<LinkKinematics>();
  const GlobalTransforms& transforms = state.get<GlobalTransforms>();
  const std::uint64_t i = carrying_index();
  const auto& v = at_checked(kinematics.link_velocities, i);
  // The link velocities are stored in the carrying link's frame; the transposed rotation turns
  // them into world axes.
  const Eigen::Matrix3f r = at_checked(transforms.transforms, i).rotation.transpose();
  const Eigen::Vector3f w = r * v.angular();
  // This is the velocity of the carrying origin; an offset adds w × p. With w = (0, 0, 2) and p =
  // (1, 0, 0) the added part is (0, 2, 0).
  Eigen::Vector3f v0 = r * v.linear();
  // The user origin sits at R·t_O from the carrying origin (where get_transform_from_low puts it).
  if (low_map.offset) v0 += w.cross(r * low_map.offset->translation);
  return {w.x(), w.y(), w.z(), v0.x(), v0.y(), v0.z()};
}

// `local` selects the frame of the force only; the point goes through the same conversion either
// way. A mocap link ignores the call.
void LinkView::add_external_force(tarvensim_core::data::InstanceState& state, const Eigen::Vector3f& force,
                                  const std::optional<Eigen::Vector3f>& point, bool local) const {
  auto [dynamics, transforms] = tarvensim_core::query::query<DynamicsData&, const GlobalTransforms&>(state);
  if (low_map.kind == LowLinkKind::Mocap) return;
  const std::uint64_t i = carrying_index();
  const Eigen::Vector3f f = in_carrying_frame(low_map, at_checked(transforms.transforms, i).rotation, force, local);
  // The moment is taken about the carrying link's origin: a converted point (1, 0, 0) and a force
  // (0, 0, 10) give (0, -10, 0). Without a point the moment is zero, so the force acts through
  // that origin.
  const Eigen::Vector3f moment = point ? Eigen::Vector3f(transform_point_to_low(low_map, *point).cross(f))
                                       : Eigen::Vector3f::Zero();
  dynamics.add_external_force(i, SpatialVector<Force>::from_parts(moment, f));
}

void LinkView::add_external_torque(tarvensim_core::data::InstanceState& state, const Eigen::Vector3f& torque,
                                   bool local) const {
  auto [dynamics, transforms] = tarvensim_core::query::query<DynamicsData&, const GlobalTransforms&>(state);
  if (low_map.kind == LowLinkKind::Mocap) return;
  const std::uint64_t i = carrying_index();
  // A pure torque has no point of application, so only the rotation between the frames matters and
  // the offset's translation plays no part.
  const Eigen::Vector3f moment = in_carrying_frame(low_map, at_checked(transforms.transforms, i).rotation, torque, local);
  dynamics.add_external_force(i, SpatialVector<Force>::from_parts(moment, Eigen::Vector3f::Zero()));
}

void LinkView::set_pose_unchecked(tarvensim_core::data::InstanceState& state, const Pose& pose) const {
  if (low_map.kind != LowLinkKind::Mocap) tarven_utils::fault("set_pose_unchecked is only for mocap object");
  auto& transforms = tarvensim_core::query::query<GlobalTransforms&>(state).transforms;
  // The transpose matches the stored world-to-link direction. The quaternion must have unit
  // length, because rotation_of does not normalise it.
  at_checked(transforms, carrying_index()) = PluckerTransform{rotation_of(pose.rotation).transpose(), pose.position};
}

// Changing the mass alone keeps the inertia about the centre of mass as it is; it is not scaled
// with the mass.
bool LinkView::override_mass(tarvensim_core::data::InstanceState& state, float mass) const {
  return override_mass_properties(state, mass, std::nullopt, std::nullopt);
}

// Moves the centre of mass while mass and inertia about that centre stay the same.
bool LinkView::override_center_of_mass(tarvensim_core::data::InstanceState& state, const Eigen::Vector3f& com) const {
  return override_mass_properties(state, std::nullopt, com, std::nullopt);
}

// Takes the inertia about the centre of mass, in the user link's axes, ordered xx, yy, zz, xy, xz,
// yz. Returns false before touching the state if the tensor fails a check.
bool LinkView::override_inertia(tarvensim_core::data::InstanceState& state, const std::array<float, 6>& inertia) const {
  if (!std::ranges::all_of(inertia, [](float v) { return std::isfinite(v); })) return false;
  // The eigenvalues are the principal moments. Sign and triangle rules are tested on them because
  // the diagonal entries depend on the choice of axes.
  const Eigen::SelfAdjointEigenSolver<Eigen::Matrix3f> solver(tensor_of(inertia), Eigen::EigenvaluesOnly);
  const Eigen::Vector3f eigenvalues = solver.eigenvalues();
  // Zero, subnormal, negative and non-finite moments are not a rigid body's.
  if (!std::ranges::all_of(eigenvalues, [](float v) { return std::isnormal(v) && v > 0.0f; })) return false;
  // The slack grows with the size of the tensor: a largest entry of 1000 allows about 0.015.
  float largest = 0.0f;
  for (const float v : inertia) largest = std::max(largest, std::abs(v));
  if (!triangle_holds(eigenvalues, kTriangleSlack * largest)) return false;
  // Stored order xx, xy, xz, yy, yz, zz.
  return override_mass_properties(state, std::nullopt, std::nullopt,
                                  std::array<float, 6>{inertia[0], inertia[3], inertia[4], inertia[1], inertia[5],
                                                       inertia[2]});
}

bool LinkView::override_principal_inertia(tarvensim_core::data::InstanceState& state, const Eigen::Vector3f& moments,
                                          const Eigen::Quaternionf& axes) const {
  // The moments are tested before the tensor is built; override_inertia then tests the rotated
  // result again.
  if (!positive(moments.x()) || !positive(moments.y()) || !positive(moments.z())) return false;
  if (!triangle_holds(moments, kTriangleSlack * moments.maxCoeff())) return false;
  const Eigen::Matrix3f r = rotation_of(axes);
  // The columns of r are the principal axes in the link's frame. Moments (1, 2, 3) with a quarter
  // turn about z give xx = 2, yy = 1, zz = 3.
  const Eigen::Matrix3f i = r * moments.asDiagonal() * r.transpose();
  return override_inertia(state, {i(0, 0), i(1, 1), i(2, 2), i(0, 1), i(0, 2), i(1, 2)});
}

// Absent arguments keep their current values. The inertia is about the centre of mass, in stored
// order, and is not validated here, so a caller must pass one that is already checked.
bool LinkView::override_mass_properties(tarvensim_core::data::InstanceState& state, std::optional<float> mass,
                                        const std::optional<Eigen::Vector3f>& com,
                                        const std::optional<std::array<float, 6>>& inertia) const {
  // With nothing to change the call succeeds, even for a link that the next test would refuse.
  if (!mass && !com && !inertia) return true;
  if (low_map.kind == LowLinkKind::Mocap || low_map.first == 0) return false;
  if (mass && !positive(*mass)) return false;
  if (com && !com->allFinite()) return false;

  // Both buffers are requested only after the checks, so a refused call changes neither.
  auto& low_inertias = state.override_buf<tarvensim_core::model::link::LinkInertias>(model).inertias;
  auto& user_inertias = state.override_buf<ApparentLinkInertias>(model).inertias;
  RigidBodyInertia& entry = at_checked(user_inertias, index);
  // A copy, not a reference: `entry` is overwritten below, and the old values are still needed for
  // the difference.
  const RigidBodyInertia old = entry;

  // I_c = I_o − m (|c|² 1 − c cᵀ); the new inertia moves back: I_o′ = I_c′ + m′ (|c′|² 1 − c′ c′ᵀ).
  const Eigen::Vector3f c_old = old.center_of_mass();
  const float m_new = mass.value_or(old.mass);
  const Eigen::Vector3f c_new = com.value_or(c_old);
  // A given inertia is already about the centre of mass; otherwise it is derived from the stored
  // one. With mass 2, centre (0, 0, 1) and stored diag(5, 5, 3), it is diag(3, 3, 3); a new mass
  // of 4 then stores diag(7, 7, 3).
  const Eigen::Matrix3f i_c_new = inertia ? SymmetricMat3{(*inertia)[0], (*inertia)[1], (*inertia)[2], (*inertia)[3],
                                                          (*inertia)[4], (*inertia)[5]}
                                                .to_matrix()
                                          : Eigen::Matrix3f(old.inertia.to_matrix() - old.mass * parallel_axis(c_old));
  RigidBodyInertia updated;
  updated.inertia = SymmetricMat3::from_matrix(i_c_new + m_new * parallel_axis(c_new));
  updated.mass = m_new;
  // The first moment is mass times centre, so it must be rebuilt when either one changes.
  updated.first_moment = m_new * c_new;

  // The low-level link holds its share in its own frame: the user frame's inertia
  // carried through the offset (user frame → carrying frame).
  RigidBodyInertia old_low = old, new_low = updated;
  if (low_map.offset) {
    const PluckerTransform to_low = low_map.offset->inverse();
    old_low = to_low.transform_inertia(old);
    new_low = to_low.transform_inertia(updated);
  }
  // The new values become the baseline of the next override; otherwise a second call would
  // subtract a share that is no longer there.
  entry = updated;
  RigidBodyInertia& low = at_checked(low_inertias, low_map.carrying());
  // Adding the difference preserves whatever else the carrying link holds: if its mass is 10 and
  // this link goes from 2 to 4, it becomes 12.
  const RigidBodyInertia delta = difference(new_low, old_low);
  low.inertia += delta.inertia;
  low.mass += delta.mass;
  low.first_moment += delta.first_moment;
  return true;
}

}  // namespace tarvensim_hl::model::link
