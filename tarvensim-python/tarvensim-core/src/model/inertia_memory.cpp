#include "model/inertia_memory.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "binding_kit/memory_budget.hpp"
#include "tarven_utils/thread_pool.hpp"
#include "tarvensim_core/model/scene/low_phy_scene.hpp"

namespace tarvensim_python::model {

InertiaMemory InertiaMemory::of(const tarvensim_core::model::Model& model) {
  const auto& set = model.store().get<tarvensim_core::model::scene::LowPhyScene>().articulations;
  InertiaMemory memory;
  for (const auto& articulation : set.articulations)
    memory.largest_tree_dofs = std::max(memory.largest_tree_dofs, articulation.dof_count);
  const double largest = static_cast<double>(memory.largest_tree_dofs) * static_cast<double>(memory.largest_tree_dofs);
  constexpr double kBlockBytes = sizeof(float) + sizeof(double);
  memory.world_bytes = static_cast<double>(set.mass_matrix_size) * kBlockBytes;
  memory.thread_bytes = memory.world_bytes + 2.0 * largest * sizeof(double);
  return memory;
}

void InertiaMemory::require(std::size_t worlds) const {
  // Worlds under this many bytes need no count of the threads that step them.
  if (binding_kit::fits_in_memory(static_cast<double>(worlds) * (world_bytes + thread_bytes))) return;
  // One world steps on the calling thread; more spread over the pool (started here, as
  // their step would start it).
  const std::size_t threads =
      worlds <= 1 ? 1 : std::min(worlds, tarven_utils::thread_pool::native::thread_pool().num_threads());
  const double bytes = static_cast<double>(worlds) * world_bytes + static_cast<double>(threads) * thread_bytes;
  // The message is made only for a refusal: a step's call formats nothing.
  if (binding_kit::fits_in_memory(bytes)) return;
  binding_kit::raise_memory_error(bytes, fmt::format("the joint-space inertia of a {}-DOF tree", largest_tree_dofs),
                                  "needs");
}

}  // namespace tarvensim_python::model
