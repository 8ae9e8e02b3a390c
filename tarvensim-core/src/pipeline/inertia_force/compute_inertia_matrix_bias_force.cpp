#include "tarvensim_core/pipeline/inertia_force/compute_inertia_matrix_bias_force.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include <Eigen/Core>
#include <fmt/core.h>

#include "pipeline/inertia_force/implicit_velocity_products.hpp"
#include "pipeline/inertia_force/inertia_stage_scratch.hpp"
#include "pipeline/inertia_force/long_chain_inertia.hpp"
#include "pipeline/inertia_force/mass_matrix_block.hpp"
#include "pipeline/kept_small_result.hpp"
#include "tarven_utils/fault.hpp"
#include "tarvensim_core/algorithm/impulse_method/solver/common/impulse_dynamic_system.hpp"
#include "tarvensim_core/data/dynamics/dynamics_data.hpp"
#include "tarvensim_core/data/kinematics/dof_kinematics.hpp"
#include "tarvensim_core/data/kinematics/link_kinematics.hpp"
#include "tarvensim_core/model/joint/joint_armatures.hpp"
#include "tarvensim_core/model/link/link_inertias.hpp"
#include "tarvensim_core/model/model_uid.hpp"
#include "tarvensim_core/model/options/gravity_override.hpp"
#include "tarvensim_core/model/options/options.hpp"
#include "tarvensim_core/model/scene/low_phy_scene.hpp"
#include "tarvensim_core/pipeline/inertia_force/generalized_inertia_matrix.hpp"
#include "tarvensim_core/pipeline/inertia_force/inertia_matrix_bias_force.hpp"
#include "tarvensim_core/pipeline/inertia_force/inverse_dynamics.hpp"
#include "tarvensim_core/query/query.hpp"
#include "velkora_math/spatial/spatial_vec.hpp"

namespace tarvensim_core::pipeline::inertia_force {

namespace {

using data::dynamics::DynamicsData;
using data::kinematics::LinkKinematics;
using model::joint::JointArmatures;
using model::link::LinkInertias;
using model::scene::LowPhyScene;
using tarven_utils::mem::object::ObjectPools;
using tarven_utils::mem::object::ObjectPoolsCell;
using velkora_math::spatial::spatial_vec::packet_of;
using MotionPackets = velkora_math::spatial::spatial_vec::SpatialPackets<velkora_math::spatial::spatial_vec::Motion>;

InertiaMatrixBiasForce& result_record(data::InstanceState& world) {
  if (auto* record = world.try_get_mut<InertiaMatrixBiasForce>()) return *record;
  world.insert(InertiaMatrixBiasForce{});
  return *world.try_get_mut<InertiaMatrixBiasForce>();
}

/// M[d, d] += armature of the joint, for each of the joint's degrees of freedom.
/// The articulations' joint ranges are consecutive, so a running counter over
/// all of them is the joint index. Each index is checked against the shorter of
/// the two lists, their lengths worked out once (a joint record's length is no
/// power of two: its count is a division).
void add_joint_armatures(const LowPhyScene& scene, const JointArmatures& armatures, std::span<float> inertia_matrix) {
  const std::span<const float> armature_of(armatures.armatures);
  const std::span<const model::joint::LowJoint> joints(scene.joints);
  const std::uint64_t checked = std::min(armature_of.size(), joints.size());
  std::uint64_t joint_index = 0;
  for (const auto& articulation : scene.articulations.articulations) {
    const MassMatrixBlock block(inertia_matrix, articulation);
    for (std::uint64_t k = 0; k < articulation.joint_count; ++k, ++joint_index) {
      if (joint_index >= checked) {
        tarven_utils::fault(fmt::format("joint {} has no armature ({} armatures, {} joints)", joint_index,
                                        armature_of.size(), joints.size()));
      }
      const float armature = armature_of[joint_index];
      const auto& joint = joints[joint_index];
      const std::uint64_t d = block.local(joint.dof_vel_start);
      const std::uint64_t count = joint.vel_count();
      block.require_inside(d, count, d, count);
      for (std::uint64_t e = 0; e < count; ++e) block.entry(d + e, d + e) += armature;
    }
  }
}

/// c = τ of inverse dynamics at q̈ = 0, with gravity as an upward acceleration of
/// the world link, a₀ = (0; −g), and the world's external link forces.
void compute_bias_force(const LowPhyScene& scene, const LinkInertias& inertias, const LinkKinematics& links,
                        const DynamicsData& dynamics, const Eigen::Vector3f& gravity, std::vector<float>& bias_force,
                        InertiaStageScratch& scratch) {
  // Only this resize writes q̈: its entries are 0 from the first step on.
  scratch.zero_acc.resize(scene.num_dof_vel);
  // Every link's a_i and f_i are written before they are read (inverse_dynamics sizes them),
  // but for the world link's force, which nothing reads. a₀ is written in the pieces it is
  // read in, so that inverse_dynamics' copy of it does not wait for the stores.
  const InverseDynamicsInput input{scratch.zero_acc, links, dynamics.external_forces,
                                   MotionPackets{Eigen::Vector4f::Zero(), -packet_of(gravity)}.to_vector()};
  inverse_dynamics(scene, inertias, input, {bias_force, scratch.link_accelerations, scratch.link_forces});
}

/// The mass matrix of the composite-rigid-body walk with the joints' armatures into `matrix`
/// (the context's, already of its size), or, for a small model whose walk reads what the
/// thread's last one read, what that walk formed: a free body at rest has the same
/// transforms, bit for bit, from step to step (the walk is some 1,400 instructions for its
/// six rows, the armatures' sums some 130 more). The walk's entries are kept for the model
/// (see WalkEntries).
void form_mass_matrix(const model::Model& model, const LowPhyScene& scene, const LinkInertias& inertias,
                      const JointArmatures& armatures, const InertiaMatrixContext& context,
                      std::vector<float>& matrix, InertiaStageScratch& scratch) {
  replay_or_compute(scratch.kept_matrix, model,
                    {bytes_of(context.skip_from_dofs), std::as_bytes(context.parent_transforms),
                     bytes_of(inertias.inertias), bytes_of(armatures.armatures)},
                    matrix.size(), matrix, [&] {
                      const auto* uid = model.store().try_get<model::ModelUid>();
                      fill_generalized_inertia_matrix(scene, inertias, context, scratch.composite, scratch.walk,
                                                      uid != nullptr ? uid->value : 0);
                      add_joint_armatures(scene, armatures, matrix);
                    });
}

// The walk's inputs are compared as bytes: neither type may hold padding.
static_assert(sizeof(velkora_math::spatial::transform::PluckerTransform) == 12 * sizeof(float));
static_assert(sizeof(velkora_math::spatial::spatial_inertia::RigidBodyInertia) == 10 * sizeof(float));

}  // namespace

void ComputeInertiaMatrixBiasForce::run_with_mems(const StepContext& ctx, ObjectPoolsCell& pools) const {
  const auto& options = query::query<const model::options::Options&>(ctx.model.store());
  const Eigen::Vector3f gravity = model::options::effective_gravity(options, ctx.world);
  InertiaMatrixBiasForce& out = result_record(ctx.world);
  auto [scene, inertias, armatures, dynamics, links] =
      query::query<const LowPhyScene&, const LinkInertias&, const JointArmatures&, const DynamicsData&,
                   const LinkKinematics&>(ctx.model.store(), ctx.world);

  // Entries never written (between two branches of a tree) stay 0 for the
  // life of the record.
  out.inertia_matrix.resize(scene.articulations.mass_matrix_size);
  // A long chain's block is formed in double precision below, and its single-precision one
  // rounded from that.
  const bool long_chain = has_long_chain(scene);
  auto scratch = ObjectPools::take<InertiaStageScratch>(pools);
  form_mass_matrix(
      ctx.model, scene, inertias, armatures,
      {links.parent_transforms, out.inertia_matrix,
       long_chain ? algorithm::impulse_method::solver::common::kLongBlockRows : std::numeric_limits<std::uint64_t>::max()},
      out.inertia_matrix, *scratch);
  if (long_chain) {
    out.inertia_matrix_in_double.resize(out.inertia_matrix.size());
    long_chain_inertia(scene, inertias, armatures, links.parent_transforms, out.inertia_matrix,
                       out.inertia_matrix_in_double, pools);
  } else {
    out.inertia_matrix_in_double.clear();
  }
  compute_bias_force(scene, inertias, links, dynamics, gravity, out.bias_force, *scratch);
  const auto& dof = query::query<const data::kinematics::DofKinematics&>(ctx.world);
  take_fast_velocity_products_implicitly(scene, inertias, links, dof.dof_vel, out.inertia_matrix,
                                         out.inertia_matrix_in_double, options.timestep, out.bias_force, pools);
}

}  // namespace tarvensim_core::pipeline::inertia_force
