#include "tarvensim_core/data/instance_state.hpp"

#include "tarvensim_core/data/kinematics/dof_kinematics.hpp"
#include "tarvensim_core/model/scene/low_phy_scene.hpp"

namespace tarvensim_core::data {

std::expected<void, model::joint::InvalidDofPos> InstanceState::set_dof_pos(const model::Model& model,
                                                                            std::span<const float> values) {
  const auto& scene = model.store().get<model::scene::LowPhyScene>();
  if (auto valid = scene.joints.valid_dof_pos(values); !valid) return valid;
  query::query<kinematics::DofKinematics&>(*this).set_pos(0, values);
  return {};
}

}  // namespace tarvensim_core::data
