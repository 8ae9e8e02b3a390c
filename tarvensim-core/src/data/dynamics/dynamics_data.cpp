#include "tarvensim_core/data/dynamics/dynamics_data.hpp"

#include <fmt/core.h>

#include "tarven_utils/fault.hpp"

namespace tarvensim_core::data::dynamics {

DynamicsData::DynamicsData(std::uint64_t link_count, std::uint64_t dof_count)
    : external_forces(link_count), applied_dof_forces(dof_count, 0.0f), applied_dof_accelerations(dof_count, 0.0f) {}

void DynamicsData::add_external_force(std::uint64_t link, const ForceVector& force) {
  if (link >= external_forces.size()) {
    tarven_utils::fault(fmt::format("link index {} out of range ({})", link, external_forces.size()));
  }
  external_forces[link] += force;
  has_external_force = true;
}

}  // namespace tarvensim_core::data::dynamics
