#include "tarvensim_core/algorithm/impulse_method/solver/common/solver_type.hpp"

namespace tarvensim_core::algorithm::impulse_method::solver::common {

std::string_view display(SolverType type) {
  switch (type) {
    case SolverType::PGS:
      return "PGS";
    case SolverType::PVSOR:
      return "PVSOR";
    case SolverType::PSOR:
      return "PSOR";
    case SolverType::Newton:
      return "Newton";
  }
  return "unknown";
}

}  // namespace tarvensim_core::algorithm::impulse_method::solver::common
