#include "data/joint_blocks.hpp"

#include "tarvensim_core/model/scene/low_phy_scene.hpp"
#include "tarvensim_hl/model/apparent/joint_labels.hpp"

namespace tarvensim_python::data {

std::vector<JointBlock> joint_blocks(const tarvensim_core::model::Model& model) {
  const auto& joints = model.store().get<tarvensim_core::model::scene::LowPhyScene>().joints;
  const auto& apparent = model.store().get<tarvensim_hl::model::apparent::ApparentModel>();
  std::vector<std::string> labels = tarvensim_hl::model::apparent::low_joint_labels(apparent, joints.size());
  std::vector<JointBlock> blocks;
  blocks.reserve(joints.size());
  for (std::uint64_t j = 0; j < joints.size(); ++j) {
    const auto& joint = joints[j];
    blocks.push_back({joint.dof_pos_start, joint.pos_count(),
                      joint.kind == tarvensim_core::model::joint::LowJointKind::Spherical, std::move(labels[j])});
  }
  return blocks;
}

}  // namespace tarvensim_python::data
