#pragma once

#include "linear_equation_solver/lcp.hpp"

namespace tarvensim_core::algorithm::impulse_method::solver::constraint {

/// Friction metadata of a unilateral row: `present` 1 when the row is a friction
/// row, its `normal_row` (island-local unilateral row index) and coefficient `mu`.
/// A friction row's impulse bounds are [−μ·λₙ, μ·λₙ] with λₙ the normal row's
/// current impulse. The record is the one the dense LCP reads, so the rows feed it
/// without a copy.
using TangentFriction = lin_eq_solver::lcp::TangentFriction;

}  // namespace tarvensim_core::algorithm::impulse_method::solver::constraint
