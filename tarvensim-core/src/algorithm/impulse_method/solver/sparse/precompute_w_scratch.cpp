/*
 * Empties the per-row lists for equality and unilateral rows together; clearing a std::vector
 * keeps its capacity, so refilling can avoid allocation.
 */
#include "tarvensim_core/algorithm/impulse_method/solver/sparse/precompute_w_scratch.hpp"

namespace tarvensim_core::algorithm::impulse_method::solver::sparse {

void PrecomputeWScratch::reset() {
  eq_w.clear();
  eq_w_prime.clear();
  eq_tolerance_over_w.clear();
  uni_w.clear();
  uni_w_prime.clear();
  uni_tolerance_over_w.clear();
  uni_w_next.clear();
  uni_terms.clear();
}

}  // namespace tarvensim_core::algorithm::impulse_method::solver::sparse
