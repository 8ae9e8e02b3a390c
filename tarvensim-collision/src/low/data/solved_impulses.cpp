#include "tarvensim_collision/low/data/solved_impulses.hpp"

#include <algorithm>
#include <tuple>

#include "tarvensim_collision/low/data/solved_impulse_run_order.hpp"

namespace tarvensim_collision::low::data {

namespace {

/// The key without its local axis: the rows of one contact share it.
auto contact_part(const SolvedImpulseKey& key) {
  return std::tie(std::get<0>(key), std::get<1>(key), std::get<2>(key));
}

/// Whether `next` continues the run of rows ending at `last`: the same contact, a
/// later local axis.
bool continues_run(const SolvedImpulseKey& last, const SolvedImpulseKey& next) {
  return contact_part(last) == contact_part(next) && std::get<3>(last) < std::get<3>(next);
}

}  // namespace

// The rows of one contact come together with ascending local axes: those runs sorted
// by contact and strung together order the rows by key, a third as many items to sort
// as rows. Where two runs share a contact, the rows themselves are sorted.
void fill_solved_impulses(std::vector<SolvedImpulseRow>& rows, SolvedImpulseRunScratch& scratch,
                          SolvedImpulses& solved) {
  std::vector<SolvedImpulseRun>& runs = scratch.runs;
  runs.clear();
  for (std::size_t k = 0; k < rows.size(); ++k) {
    if (k > 0 && continues_run(rows[k - 1].key, rows[k].key)) {
      ++runs.back().count;
    } else {
      runs.push_back({k, 1});
    }
  }
  if (runs.size() == 1) {
    // One contact (a lone body on the ground): its rows are in order as they are.
    solved.clear();
    for (const SolvedImpulseRow& row : rows) solved.append_ascending(row.key, row.impulse);
    return;
  }
  order_runs_by_contact(rows, scratch);
  const bool shared = std::adjacent_find(runs.begin(), runs.end(), [&rows](const auto& a, const auto& b) {
                        return contact_part(rows[a.first].key) == contact_part(rows[b.first].key);
                      }) != runs.end();
  solved.clear();
  if (!shared) {
    for (const SolvedImpulseRun& run : runs)
      for (std::size_t k = run.first; k < run.first + run.count; ++k)
        solved.append_ascending(rows[k].key, rows[k].impulse);
    return;
  }
  std::sort(rows.begin(), rows.end(),
            [](const auto& a, const auto& b) { return std::tie(a.key, a.order) < std::tie(b.key, b.order); });
  for (std::size_t k = 0; k < rows.size(); ++k) {
    if (k + 1 < rows.size() && rows[k + 1].key == rows[k].key) continue;
    solved.append_ascending(rows[k].key, rows[k].impulse);
  }
}

}  // namespace tarvensim_collision::low::data
