#include "tarvensim_core/pipeline/implicit_damping_force/build_joint_damping.hpp"

#include <fmt/core.h>

#include "tarven_utils/fault.hpp"
#include "tarvensim_core/model/model_uid.hpp"
#include "tarvensim_core/model/options/options.hpp"
#include "tarvensim_core/query/query.hpp"

namespace tarvensim_core::pipeline::implicit_damping_force {

std::string_view BuildJointDamping::name() const { return "joint_damping"; }

bool BuildJointDamping::is_active(const model::Model& model) const {
  return !query::query<const model::options::Options&>(model.store()).disable_damping;
}

void BuildJointDamping::build_implicit_damping_forces(ImplicitDampingContext& ctx) const {
  const auto& scene = query::query<const model::scene::LowPhyScene&>(ctx.model.store());
  const auto& joints = scene.joints.joints;
  if (scene.joint_force_dampings.size() < joints.size()) {
    tarven_utils::fault(
        fmt::format("{} joint dampings for {} joints", scene.joint_force_dampings.size(), joints.size()));
  }
  // The rows are the model's: gathered again only for another model (every step for one
  // without an identity).
  JointDamperRows& rows = ctx.builder.forces.joint_rows;
  const auto* uid = ctx.model.store().try_get<model::ModelUid>();
  const std::uint64_t model_uid = uid != nullptr ? uid->value : 0;
  if (model_uid == 0 || rows.model_uid != model_uid) rows.gather(scene, joints, scene.joint_force_dampings, model_uid);
  ctx.builder.add_joint_unit_rows(rows);
}

void BuildJointDamping::build_effective_mass_group(union_::UnionContext&) const {}

}  // namespace tarvensim_core::pipeline::implicit_damping_force
