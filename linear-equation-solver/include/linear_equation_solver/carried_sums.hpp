#pragma once

namespace lin_eq_solver::detail {

/// The later sums s_r = Σ_{k ≥ r} A(r, k)·x_k of a sweep's first rows (eight, or four in the
/// baseline packets), formed by the sweep before it (see `CarriedRowSums`); `valid` when
/// they hold for the current A and x.
struct CarriedSums {
  float first[8];
  bool valid = false;
};

}  // namespace lin_eq_solver::detail
