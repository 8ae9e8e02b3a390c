#pragma once

// A response cache's rows as the Gauss–Seidel sweeps apply them: v += Δλ·(H⁻¹·J_iᵀ). A row
// with a long run of consecutive DOFs (a humanoid's contact row moves all of its tree's
// DOFs, 27 for MuJoCo's) goes run by run, a long run four entries to a packet, where entry
// by entry each DOF took a load of its index, a product, a sum and a store. Other rows (a
// free body's, six DOFs at most) go entry by entry: their runs are short and of varying
// length, and a loop per run mispredicts its ends (the 200-box pile ran 0.8 times as fast).

#include <cstdint>

#include "tarven_utils/fault.hpp"
#include "tarven_utils/x86_lanes.hpp"
#include "sweep_rows.hpp"
#include "tarvensim_core/algorithm/impulse_method/solver/sparse/impulse_response_cache.hpp"

namespace tarvensim_core::algorithm::impulse_method::solver::sparse {

/// Runs shorter than this go entry by entry. A packet's load of entries that the row before
/// stored one by one, at other offsets, waits for those stores to reach the cache.
constexpr std::uint64_t kShortestPacketRun = kLongResponseRun;

/// x[k] += delta·values[k] for k in [0, count): per entry the product and the sum an
/// entry-by-entry loop forms, a long run four entries to a packet.
[[gnu::always_inline]] inline void add_run(const float* values, std::uint64_t count, float delta, float* x) {
  std::uint64_t k = 0;
  if (count >= kShortestPacketRun) {
    const __m128 d = _mm_set1_ps(delta);
    for (; k + 4 <= count; k += 4)
      _mm_storeu_ps(x + k, _mm_add_ps(_mm_loadu_ps(x + k), _mm_mul_ps(d, _mm_loadu_ps(values + k))));
  }
  for (; k < count; ++k) x[k] += delta * values[k];
}

/// A response cache's rows, by runs where the cache has them, whose DOFs index a vector of
/// `dim` entries.
class ResponseRuns {
public:
  /// Faults "Matrix index out of bounds." as `SweepRows` does for the entries, and when a
  /// row's runs leave the run array, a run's entries leave the values, or its DOFs reach `dim`.
  ResponseRuns(const ImpulseResponseCache& cache, std::uint64_t dim)
      : entries_(cache.row_offsets, cache.indices, cache.values, dim),
        run_offsets_(cache.run_offsets.data()),
        runs_(cache.runs.data()),
        values_(cache.values.data()) {
    std::uint64_t previous = 0;
    for (const std::uint64_t end : cache.run_offsets) {
      if (end < previous || end > cache.runs.size()) tarven_utils::fault("Matrix index out of bounds.");
      previous = end;
    }
    for (const ResponseRun& run : cache.runs) {
      if (run.begin > run.end || run.end > cache.values.size() || run.first_dof > dim ||
          run.end - run.begin > dim - run.first_dof)
        tarven_utils::fault("Matrix index out of bounds.");
    }
  }

  /// x += delta·(row i), run by run (`add_run`) where the row has runs, else entry by entry.
  [[gnu::always_inline]] void add_to(std::uint64_t i, float delta, float* x) const {
    if (run_offsets_[i] == run_offsets_[i + 1]) return entries_.add_to(i, delta, x);
    for (std::uint64_t k = run_offsets_[i]; k < run_offsets_[i + 1]; ++k) {
      const ResponseRun& run = runs_[k];
      add_run(values_ + run.begin, run.end - run.begin, delta, x + run.first_dof);
    }
  }

private:
  SweepRows entries_;
  const std::uint64_t* run_offsets_;
  const ResponseRun* runs_;
  const float* values_;
};

}  // namespace tarvensim_core::algorithm::impulse_method::solver::sparse
