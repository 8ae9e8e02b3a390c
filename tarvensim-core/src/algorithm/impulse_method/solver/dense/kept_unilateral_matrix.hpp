#pragma once

// The regularised W_r and the rows' tolerances of a small island without equality rows, or
// what the thread's last such island gave.
//
// A free body resting on the ground keeps its contact's rows and its inverted inertia, bit
// for bit, from step to step (its transforms keep their bits): W_uu = J_u·(H⁻¹·J_uᵀ), the
// immovable test, the tolerances from W_uu and its regularised diagonal, some 990
// instructions for a contact's three rows over six DOFs, are then the last step's. They read
// J_u's arrays, H⁻¹'s, the solve's tolerance and the rows' W scales, additions and floors
// alone (the kernels follow from the arrays' sizes). The record is kept for a system's only
// island and keyed by the system's structure id, which names its arrays' sizes, row ends,
// columns, blocks and partitions (no other assembly has it), and by every byte of the values
// those hold, so that a hit is the computation's own result whatever world, model or thread
// formed it.

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>

#include "pipeline/kept_small_result.hpp"
#include "pooled_dense.hpp"
#include "tarven_utils/mem/object/object_pools.hpp"

namespace tarvensim_core::algorithm::impulse_method::solver::dense {

/// Islands of up to this many rows are recorded.
inline constexpr std::uint64_t kKeptRows = 8;

/// W_r and the tolerances of up to kKeptRows rows. The key's runs: the structure id, J_u's
/// values, H⁻¹'s values, the tolerance, and the rows' W scales, additions and floors.
using KeptUnilateralMatrix = pipeline::KeptSmallResult<7, kKeptRows * kKeptRows + kKeptRows>;

/// The computation reads no model: every run is recorded under this one identity.
inline constexpr std::uint64_t kNoModelIdentity = 0;

/// W_r of m rows and their tolerances into `tolerance` as `form(movable)` gives them
/// (`movable` false: a row is immovable), or, for its system's only island (`structure_id`
/// not 0), the thread's record of them when `key_of()` is the recorded key. A run that hands
/// its island on or faults leaves no record.
template <class KeyOf, class Form>
PooledMatrix kept_unilateral_matrix(std::uint64_t structure_id, std::uint64_t m, DenseArena& arena,
                                    std::span<float> tolerance, KeyOf&& key_of, Form&& form, bool& movable) {
  const std::size_t matrix = m * m;
  // An island among others or of more rows than the record holds does not take it out of
  // the pools.
  if (structure_id == 0 || m > kKeptRows || tolerance.size() != m) return form(movable);
  auto record = tarven_utils::mem::object::ObjectPools::take<KeptUnilateralMatrix>(arena.pools());
  // A record that keeps missing (a thread solving a heap's small islands in turn) is
  // compared now and then only: the other islands build no key.
  if (!record->looks()) {
    record->missed(false);
    return form(movable);
  }
  const KeptUnilateralMatrix::Key key = key_of();
  if (!KeptUnilateralMatrix::fits(key, matrix + m)) return form(movable);
  if (record->holds(kNoModelIdentity, key)) {
    // Each part straight from the record: through a buffer on the stack, the whole went
    // by `rep movs` (its start-up some 30 cycles) and was read back.
    PooledMatrix W_r = PooledMatrix::for_overwrite(arena, m, m);
    const std::span<const float> kept = record->replayed(matrix + m);
    std::copy_n(kept.data(), matrix, W_r->data());
    std::copy_n(kept.data() + matrix, m, tolerance.data());
    movable = true;
    return W_r;
  }
  record->missed(true);
  PooledMatrix W_r = form(movable);
  if (movable) {
    std::array<float, kKeptRows * kKeptRows + kKeptRows> values;
    std::copy_n(W_r->data(), matrix, values.data());
    std::copy_n(tolerance.data(), m, values.data() + matrix);
    record->keep(kNoModelIdentity, key, {values.data(), matrix + m});
  }
  return W_r;
}

}  // namespace tarvensim_core::algorithm::impulse_method::solver::dense
