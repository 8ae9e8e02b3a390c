#pragma once

// The regularised W_r and the rows' tolerances of a small island without equality rows, or
// what the thread's last such island gave.
//
// A free body resting on the ground keeps its contact's rows and its inverted inertia, bit
// for bit, from step to step (its transforms keep their bits): W_uu = J_u·(H⁻¹·J_uᵀ), the
// immovable test, the tolerances from W_uu and its regularised diagonal, some 950
// instructions for a contact's three rows over six DOFs, are then the last step's. They read
// J_u's arrays, H⁻¹'s, the DOF count, the solve's tolerance and the rows' W scales, additions
// and floors alone (the kernels follow from the counts), so the record is keyed by their
// every byte and a hit is the computation's own result whatever world, model or thread
// formed it.

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "pipeline/kept_small_result.hpp"
#include "pooled_dense.hpp"
#include "tarven_utils/mem/object/object_pools.hpp"

namespace tarvensim_core::algorithm::impulse_method::solver::dense {

/// Up to eight rows' W_r and tolerances. The key's runs: the counts, J_u's row offsets,
/// columns and values, H⁻¹'s values, block row and element offsets and row-to-block map, the
/// tolerance, and the rows' W scales, additions and floors.
using KeptUnilateralMatrix = pipeline::KeptSmallResult<12, 72>;

/// The computation reads no model: every run is recorded under this one identity.
inline constexpr std::uint64_t kNoModelIdentity = 0;

/// W_r of m rows and their tolerances into `tolerance` as `form()` gives them (nullopt: a row
/// is immovable), or the thread's record of them when `key` is the recorded one. A run that
/// hands its island on or faults leaves no record.
template <class Form>
std::optional<PooledMatrix> kept_unilateral_matrix(const KeptUnilateralMatrix::Key& key, std::uint64_t m,
                                                   DenseArena& arena, std::span<float> tolerance, Form&& form) {
  const std::size_t matrix = m * m;
  // An island too large to record does not take the record out of the pools.
  if (!KeptUnilateralMatrix::fits(key, matrix + m) || tolerance.size() != m) return form();
  auto record = tarven_utils::mem::object::ObjectPools::take<KeptUnilateralMatrix>(arena.pools());
  std::array<float, 72> values;
  const bool looks = record->looks();
  if (looks && record->holds(kNoModelIdentity, key)) {
    PooledMatrix W_r = PooledMatrix::for_overwrite(arena, m, m);
    record->replay({values.data(), matrix + m});
    std::copy_n(values.data(), matrix, W_r->data());
    std::copy_n(values.data() + matrix, m, tolerance.data());
    return W_r;
  }
  record->missed(looks);
  std::optional<PooledMatrix> W_r = form();
  if (W_r && looks) {
    std::copy_n((*W_r)->data(), matrix, values.data());
    std::copy_n(tolerance.data(), m, values.data() + matrix);
    record->keep(kNoModelIdentity, key, {values.data(), matrix + m});
  }
  return W_r;
}

}  // namespace tarvensim_core::algorithm::impulse_method::solver::dense
