#include "tarvensim_core/pipeline/implicit_damping_force/mass_group_to_damping_forces.hpp"

#include <fmt/core.h>

#include "tarven_utils/fault.hpp"

namespace tarvensim_core::pipeline::implicit_damping_force {

void MassGroupToDampingForces::group_out_of_range(std::uint64_t group) const {
  tarven_utils::fault(fmt::format("effective-mass group {} out of range ({})", group, group_lists.size()));
}

}  // namespace tarvensim_core::pipeline::implicit_damping_force
