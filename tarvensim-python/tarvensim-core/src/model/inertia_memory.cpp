#include "model/inertia_memory.hpp"

#include <algorithm>
#include <cstdint>

#include <fmt/format.h>

#include "binding_kit/memory_budget.hpp"
#include "tarvensim_core/model/scene/low_phy_scene.hpp"

namespace tarvensim_python::model {

void require_inertia_memory(const tarvensim_core::model::Model& model, std::size_t worlds) {
  const auto& set = model.store().get<tarvensim_core::model::scene::LowPhyScene>().articulations;
  std::uint64_t largest = 0;
  for (const auto& articulation : set.articulations) largest = std::max(largest, articulation.dof_count);
  const double square = static_cast<double>(largest) * static_cast<double>(largest);
  const double bytes = static_cast<double>(worlds) * static_cast<double>(set.mass_matrix_size) * sizeof(float) +
                       2.0 * square * sizeof(double);
  binding_kit::require_memory(bytes, fmt::format("the joint-space inertia of a {}-DOF tree", largest), "needs");
}

}  // namespace tarvensim_python::model
