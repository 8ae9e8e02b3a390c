#include "tarvensim_core/pipeline/implicit_damping_force/implicit_damping_forces.hpp"

#include <fmt/core.h>

#include "tarven_utils/fault.hpp"

namespace tarvensim_core::pipeline::implicit_damping_force {

void damping_row_out_of_range(std::uint64_t r, std::uint64_t rows) {
  tarven_utils::fault(fmt::format("damping row {} out of range ({})", r, rows));
}

}  // namespace tarvensim_core::pipeline::implicit_damping_force
