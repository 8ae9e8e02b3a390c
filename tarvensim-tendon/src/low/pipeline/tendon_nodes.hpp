#pragma once

// Reading a tendon's nodes as Jacobian or damping entries.

#include <cstdint>
#include <ranges>
#include <vector>

#include <fmt/core.h>

#include "tarven_utils/fault.hpp"
#include "tarvensim_core/pipeline/constraints/buffer/generic_constraint_buffer.hpp"
#include "tarvensim_tendon/low/model/tendon_model.hpp"

namespace tarvensim_tendon::low::pipeline {

/// The tendon `index` of `model`; an index past the tendon list faults.
inline const model::DofTendon& tendon_at(const model::TendonModel& model, std::uint64_t index) {
  if (index >= model.dof_tendons.size()) {
    tarven_utils::fault(fmt::format("tendon index {} out of range ({})", index, model.dof_tendons.size()));
  }
  return model.dof_tendons[index];
}

/// The value at a tendon index of a per-tendon array, faulting past its end.
inline float per_tendon(const std::vector<float>& values, std::uint64_t index) {
  if (index >= values.size()) {
    tarven_utils::fault(fmt::format("tendon index {} out of range ({})", index, values.size()));
  }
  return values[index];
}

/// The tendon's Jacobian row: (vel_i, wᵢ) per node.
inline auto jacobian_of(const model::DofTendon& tendon) {
  return tendon.nodes | std::views::transform([](const model::DofTendonNode& node) {
           return tarvensim_core::pipeline::constraints::buffer::JacobianEntry{node.dof_vel_index, node.weight};
         });
}

}  // namespace tarvensim_tendon::low::pipeline
