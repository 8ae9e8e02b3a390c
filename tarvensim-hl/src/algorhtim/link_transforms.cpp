/*
 * Turns a flat vector of joint positions into one transform per link of the apparent model.
 * Forward kinematics runs on the low-level scene first, and its result is then mapped onto the
 * links, so the model's store must hold both records.
 */
#include "tarvensim_hl/algorhtim/link_transforms.hpp"

#include "tarvensim_core/algorithm/forward_kinematics.hpp"
#include "tarvensim_core/model/scene/low_phy_scene.hpp"
#include "tarvensim_hl/model/apparent/apparent_model.hpp"
#include "tarvensim_hl/pipeline/fk/link_transforms_from_low.hpp"

namespace tarvensim_hl::algorhtim {

tarven_utils::mem::object::Guard<std::vector<PluckerTransform>> compute_link_transforms(
    const tarvensim_core::model::Model& model, std::span<const float> dof_pos,
    tarven_utils::mem::object::ObjectPoolsCell& pools) {
  using tarven_utils::mem::object::ObjectPools;
  const auto& scene = model.store().get<tarvensim_core::model::scene::LowPhyScene>();
  const auto low = tarvensim_core::algorithm::forward_kinematics::get_link_transforms_from_dofpos(scene, dof_pos, pools);
  const auto& apparent = model.store().get<model::apparent::ApparentModel>();
  // The mapping writes through this pooled vector, so it is sized to the link count beforehand.
  auto user = ObjectPools::take_sized<std::vector<PluckerTransform>>(pools, apparent.links.size());
  pipeline::fk::compute_link_transforms_from_low(model, *low, *user);
  return user;
}

}  // namespace tarvensim_hl::algorhtim
