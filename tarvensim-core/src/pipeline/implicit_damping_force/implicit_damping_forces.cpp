#include "tarvensim_core/pipeline/implicit_damping_force/implicit_damping_forces.hpp"

#include <fmt/core.h>

#include "tarven_utils/fault.hpp"

namespace tarvensim_core::pipeline::implicit_damping_force {

namespace {

void check_row(std::uint64_t r, std::uint64_t rows) {
  if (r >= rows) tarven_utils::fault(fmt::format("damping row {} out of range ({})", r, rows));
}

}  // namespace

void ImplicitDampingForces::reset(std::uint64_t dofs) {
  damping.clear();
  dof_indices.clear();
  row_offsets.assign(1, 0);
  coefficients.clear();
  num_dofs = dofs;
}

std::span<const std::uint64_t> ImplicitDampingForces::row_dofs(std::uint64_t r) const {
  check_row(r, row_count());
  return std::span(dof_indices).subspan(row_offsets[r], row_offsets[r + 1] - row_offsets[r]);
}

std::span<const float> ImplicitDampingForces::row_coefficients(std::uint64_t r) const {
  check_row(r, row_count());
  return std::span(coefficients).subspan(row_offsets[r], row_offsets[r + 1] - row_offsets[r]);
}

}  // namespace tarvensim_core::pipeline::implicit_damping_force
