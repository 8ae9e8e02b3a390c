#include "linear_equation_solver/sor.hpp"

namespace lin_eq_solver::sor {

MlcpStepResult SoR::step(lcp::MixedDLCP& problem) const {
  return detail::sweep(problem, detail::OffDiagonalTarget{}, [this](std::size_t, float x, float k) {
    return (1.0f - relaxation) * x + relaxation * k;
  });
}

}  // namespace lin_eq_solver::sor
