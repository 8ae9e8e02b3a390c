#pragma once

// A step's solved contact rows gathered into the impulses the next step starts from.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tarvensim_collision/low/data/contact_set.hpp"

namespace tarvensim_collision::low::data {

/// A contact row's key and solved impulse, with the row's place among this step's rows.
struct SolvedImpulseRow {
  SolvedImpulseKey key;
  std::uint64_t order = 0;
  float impulse = 0.0f;
};

/// Consecutive solved rows (first, count) of one contact, local axes ascending.
struct SolvedImpulseRun {
  std::size_t first = 0;
  std::size_t count = 0;
};

/// The scratch of ordering a step's solved rows, kept from step to step.
struct SolvedImpulseRunScratch {
  /// The runs of one contact's rows.
  std::vector<SolvedImpulseRun> runs;
  /// The runs as one counting pass leaves them for the next.
  std::vector<SolvedImpulseRun> spare;
  /// One count a collider, then their running sums.
  std::vector<std::uint32_t> counts;

  void clear() {
    runs.clear();
    spare.clear();
    counts.clear();
  }
};

/// Refills `solved` with `rows` (in row order) by key, the last row of a key giving
/// its impulse. `rows` may be reordered.
void fill_solved_impulses(std::vector<SolvedImpulseRow>& rows, SolvedImpulseRunScratch& scratch,
                          SolvedImpulses& solved);

}  // namespace tarvensim_collision::low::data
