/*
 * Computes the positions a simulation starts from and writes them into freshly built instance
 * data. The low-level scene's defaults come first, then joint reference values, then the poses of
 * floating bases, each stage overwriting only its own slots.
 */
#include "tarvensim_hl/model/initial_state.hpp"

#include "tarvensim_core/data/kinematics/dof_kinematics.hpp"
#include "tarvensim_core/data/low_data_builder.hpp"
#include "tarvensim_core/model/scene/low_phy_scene.hpp"
#include "tarvensim_core/query/query.hpp"
#include "tarvensim_hl/model/apparent/apparent_model.hpp"

namespace tarvensim_hl::model {

using tarvensim_core::data::kinematics::DofKinematics;
using velkora_scene_descriptor::multibody::joint::JointType;

std::vector<float> compute_init_dof_pos(const tarvensim_core::model::Model& model) {
  const auto& scene = tarvensim_core::query::query<const tarvensim_core::model::scene::LowPhyScene&>(model.store());
  const auto& apparent = tarvensim_core::query::query<const apparent::ApparentModel&>(model.store());

  std::vector<float> dof_pos = DofKinematics::get_init_dof_pos(scene.joints);
  for (const apparent::ApparentJoint& joint : apparent.joints) {
    // Joints listed on a floating-base root have no low-level joint.
    if (joint.joint.type_ == JointType::Ball || !joint.low_joint) continue;
    // The low-level link frame is built with the reference taken out, so starting at ref_ puts the
    // link at its authored pose. The checked access throws if the scene's offsets and the position
    // vector disagree.
    dof_pos.at(scene.joints[*joint.low_joint].dof_pos_start) = joint.joint.ref_;
  }
  for (const apparent::FloatingBase& base : apparent.floating_bases) {
    const apparent::ApparentLink& root = apparent.links.at(apparent.bodies.at(base.body).links.first);
    // low_joint is the base's translation joint; its ball joint is added right after it, so both
    // share one run of seven positions.
    const std::uint64_t start = scene.joints[base.low_joint.value()].dof_pos_start;
    const Eigen::Vector4f& q = root.local_rotation.coeffs();
    // Three translations, then the quaternion with w last; with start = 0 they fill slots 0 to 6.
    const float values[7] = {root.local_translation.x(), root.local_translation.y(), root.local_translation.z(),
                             q.x(), q.y(), q.z(), q.w()};
    for (std::uint64_t k = 0; k < 7; ++k) dof_pos.at(start + k) = values[k];
  }
  return dof_pos;
}

tarvensim_core::data::InstanceState make_data(const tarvensim_core::model::Model& model) {
  tarvensim_core::data::InstanceState state = tarvensim_core::data::LowDataBuilder::build(model);
  const std::vector<float> dof_pos = compute_init_dof_pos(model);
  tarvensim_core::query::query<DofKinematics&>(state).set_pos(0, dof_pos);
  return state;
}

}  // namespace tarvensim_hl::model
