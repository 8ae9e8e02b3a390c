#include "tarvensim_collision/low/data/solved_impulse_run_order.hpp"

#include <algorithm>
#include <cstddef>
#include <tuple>

namespace tarvensim_collision::low::data {

namespace {

/// Fewer runs than this are sorted: the sort of a few is cheaper than two
/// counting passes.
constexpr std::size_t kCountedRuns = 32;

/// Collider indices up to this many times the runs' count (plus a few) are
/// counted; a larger range would cost more in counts than the sort it spares.
constexpr std::uint64_t kCountsPerRun = 4;
constexpr std::uint64_t kFewCounts = 64;

/// A pair's runs up to this many are put in feature order by insertion.
constexpr std::size_t kInsertedRuns = 16;

std::uint64_t low_collider(const SolvedImpulseRow& row) { return std::get<0>(row.key); }
std::uint64_t high_collider(const SolvedImpulseRow& row) { return std::get<1>(row.key); }
std::uint32_t feature(const SolvedImpulseRow& row) { return std::get<2>(row.key); }

/// By contact, then by first row: one lexicographic comparison. Inline into the sorts: a
/// call a comparison cost as much as the comparison.
[[gnu::always_inline]] inline bool before(const std::vector<SolvedImpulseRow>& rows, const SolvedImpulseRun& a, const SolvedImpulseRun& b) {
  const SolvedImpulseKey& ka = rows[a.first].key;
  const SolvedImpulseKey& kb = rows[b.first].key;
  return std::tie(std::get<0>(ka), std::get<1>(ka), std::get<2>(ka), a.first) <
         std::tie(std::get<0>(kb), std::get<1>(kb), std::get<2>(kb), b.first);
}

/// to ← from ordered by collider(row of the run), runs of one collider in the
/// order of `from`; every collider below `colliders`.
template <class Collider>
void count_into(const std::vector<SolvedImpulseRow>& rows, const std::vector<SolvedImpulseRun>& from,
                std::vector<SolvedImpulseRun>& to, std::vector<std::uint32_t>& counts, std::uint64_t colliders,
                Collider collider) {
  counts.assign(colliders + 1, 0);
  for (const SolvedImpulseRun& run : from) ++counts[collider(rows[run.first]) + 1];
  for (std::uint64_t c = 1; c <= colliders; ++c) counts[c] += counts[c - 1];
  to.resize(from.size());
  for (const SolvedImpulseRun& run : from) to[counts[collider(rows[run.first])]++] = run;
}

/// The runs [first, end) of one collider pair, in first-row order, by feature:
/// insertion keeps equal features in first-row order.
void order_pair_by_feature(const std::vector<SolvedImpulseRow>& rows, SolvedImpulseRun* first, SolvedImpulseRun* end) {
  if (static_cast<std::size_t>(end - first) > kInsertedRuns) {
    std::sort(first, end, [&rows](const SolvedImpulseRun& a, const SolvedImpulseRun& b) { return before(rows, a, b); });
    return;
  }
  for (SolvedImpulseRun* at = first + 1; at < end; ++at) {
    const SolvedImpulseRun run = *at;
    const std::uint32_t f = feature(rows[run.first]);
    SolvedImpulseRun* to = at;
    for (; to > first && feature(rows[(to - 1)->first]) > f; --to) *to = *(to - 1);
    *to = run;
  }
}

}  // namespace

void order_runs_by_contact(const std::vector<SolvedImpulseRow>& rows, SolvedImpulseRunScratch& scratch) {
  std::vector<SolvedImpulseRun>& runs = scratch.runs;
  const auto sort = [&] {
    std::sort(runs.begin(), runs.end(),
              [&rows](const SolvedImpulseRun& a, const SolvedImpulseRun& b) { return before(rows, a, b); });
  };
  if (runs.size() < kCountedRuns) return sort();
  std::uint64_t largest = 0;
  for (const SolvedImpulseRun& run : runs) {
    largest = std::max(largest, std::max(low_collider(rows[run.first]), high_collider(rows[run.first])));
  }
  if (largest >= kCountsPerRun * runs.size() + kFewCounts) return sort();
  count_into(rows, runs, scratch.spare, scratch.counts, largest + 1, high_collider);
  count_into(rows, scratch.spare, runs, scratch.counts, largest + 1, low_collider);
  for (std::size_t k = 0; k < runs.size();) {
    const SolvedImpulseRow& row = rows[runs[k].first];
    std::size_t end = k + 1;
    while (end < runs.size() && low_collider(rows[runs[end].first]) == low_collider(row) &&
           high_collider(rows[runs[end].first]) == high_collider(row)) {
      ++end;
    }
    if (end - k > 1) order_pair_by_feature(rows, runs.data() + k, runs.data() + end);
    k = end;
  }
}

}  // namespace tarvensim_collision::low::data
