#include "tarvensim_core/data/kinematics/global_transforms.hpp"

namespace tarvensim_core::data::kinematics {

GlobalTransforms::GlobalTransforms(const model::scene::LowPhyScene& scene) {
  transforms.reserve(scene.links.size() + scene.mocaps.size());
  transforms.resize(scene.links.size());
  for (const model::mocap::Mocap& mocap : scene.mocaps) transforms.push_back(mocap.pose);
}

void GlobalTransforms::resize(std::uint64_t count) { transforms.resize(count); }

}  // namespace tarvensim_core::data::kinematics
