#pragma once

// The exact solution of a hand-built world's constraint step, found by trying
// every active set of its box-bounded rows (rows without friction only): the
// test oracle the iterative backends must converge to. Compiled once, in
// support/island_reference.cpp, since its dense decompositions are costly to compile.

#include <Eigen/Core>

#include "island_fixtures.hpp"

namespace island_fixtures {

struct ReferenceSolution {
  Eigen::VectorXd v;
  Eigen::VectorXd lambda;     // unilateral rows, buffer order
  Eigen::VectorXd eq_lambda;  // equality rows, buffer order
};

/// v_free = H⁻¹·(H·(v + dt·x) + dt·(f − c)) and, for the rows r = [unilateral;
/// equality] with A = J·H⁻¹·Jᵀ (diagonal scaled and added) and
/// q = J·v_free + b + e∘(J·v): the λ with A·λ + q = 0 on free rows, λ at a bound
/// where the residual pushes against it. No damping.
ReferenceSolution reference_solution(const HandBuiltWorld& world, float dt);

}  // namespace island_fixtures
