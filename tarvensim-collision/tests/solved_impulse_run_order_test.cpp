// The runs of a step's solved rows come out in the order of one comparison sort
// by contact and first row, whichever way they are ordered.

#include "tarvensim_collision/low/data/solved_impulse_run_order.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <tuple>
#include <vector>

namespace {

using tarvensim_collision::low::data::order_runs_by_contact;
using tarvensim_collision::low::data::SolvedImpulseKey;
using tarvensim_collision::low::data::SolvedImpulseRow;
using tarvensim_collision::low::data::SolvedImpulseRun;
using tarvensim_collision::low::data::SolvedImpulseRunScratch;

/// `contacts` contacts of three rows each (local axes 0, 1, 2), drawn from
/// `pairs` collider pairs with indices below `colliders` and `features`
/// features a pair.
std::vector<SolvedImpulseRow> contact_rows(std::mt19937& random, std::size_t contacts, std::uint64_t colliders,
                                           std::uint64_t pairs, std::uint32_t features) {
  std::uniform_int_distribution<std::uint64_t> collider(0, colliders - 1);
  std::vector<std::pair<std::uint64_t, std::uint64_t>> pair_list;
  // Equal colliders and repeated pairs are kept here, so `pairs` is an upper bound on the distinct
  // pairs.
  for (std::uint64_t p = 0; p < pairs; ++p) {
    const std::uint64_t a = collider(random);
    const std::uint64_t b = collider(random);
    pair_list.emplace_back(std::min(a, b), std::max(a, b));
  }
  // Needs at least one pair, since 0 − 1 would wrap to the largest size. The case without contacts
  // therefore still asks for one pair and one feature.
  std::uniform_int_distribution<std::size_t> pick(0, pairs - 1);
  std::uniform_int_distribution<std::uint32_t> feature(0, features - 1);
  std::vector<SolvedImpulseRow> rows;
  for (std::size_t c = 0; c < contacts; ++c) {
    // Different contacts may draw the same pair and feature, which gives several runs with one
    // contact key.
    const auto [low, high] = pair_list[pick(random)];
    const std::uint32_t f = feature(random);
    // The second field is the row's own position, read before the row is appended: the first
    // contact gets 0, 1, 2 and the second 3, 4, 5.
    for (std::uint32_t axis = 0; axis < 3; ++axis)
      rows.push_back({SolvedImpulseKey{low, high, f, axis}, rows.size(), 0.0f});
  }
  return rows;
}

/// One run a contact, in row order.
std::vector<SolvedImpulseRun> runs_of(const std::vector<SolvedImpulseRow>& rows) {
  std::vector<SolvedImpulseRun> runs;
  // Relies on `contact_rows` writing exactly three rows a contact: six rows give the runs {0, 3}
  // and {3, 3}.
  for (std::size_t k = 0; k < rows.size(); k += 3) runs.push_back({k, 3});
  return runs;
}

/// The order of one comparison sort by contact, then first row.
std::vector<SolvedImpulseRun> sorted_by_comparison(const std::vector<SolvedImpulseRow>& rows,
                                                   std::vector<SolvedImpulseRun> runs) {
  // The axis is left out of the comparison, and the first row breaks ties. No two runs start at
  // the same row, so the order is total and `std::sort`, which is not stable, has just one
  // possible result. Runs starting at rows 0 and 6 with one contact key come out as 0, then 6.
  std::sort(runs.begin(), runs.end(), [&rows](const SolvedImpulseRun& a, const SolvedImpulseRun& b) {
    const SolvedImpulseKey& ka = rows[a.first].key;
    const SolvedImpulseKey& kb = rows[b.first].key;
    return std::tie(std::get<0>(ka), std::get<1>(ka), std::get<2>(ka), a.first) <
           std::tie(std::get<0>(kb), std::get<1>(kb), std::get<2>(kb), b.first);
  });
  return runs;
}

// Each run starts at a row of its own, so the list of first rows identifies the order fully.
std::vector<std::size_t> run_firsts(const std::vector<SolvedImpulseRun>& runs) {
  std::vector<std::size_t> out;
  for (const SolvedImpulseRun& run : runs) out.push_back(run.first);
  return out;
}

// The numbers are the arguments of `contact_rows`, in its order.
struct DrawCase {
  const char* name;
  std::size_t contacts;
  std::uint64_t colliders;
  std::uint64_t pairs;
  std::uint32_t features;
};

TEST(SolvedImpulseRunOrder, GivesTheOrderOfOneComparisonSort) {
  // Some cases are certain to repeat keys: 200 contacts fall on at most 30 · 2 = 60 pair and
  // feature combinations, so the tie-break by first row is exercised.
  const std::vector<DrawCase> cases{
      {"no contacts", 0, 10, 1, 1},
      {"a few contacts, sorted", 5, 10, 3, 4},
      {"a heap: many contacts, few colliders", 220, 130, 150, 4},
      {"contacts sharing their key", 200, 20, 30, 2},
      {"one pair of many features, sorted in its group", 120, 2, 1, 1000},
      {"one pair of a few features", 60, 2, 1, 8},
      {"colliders many beside the contacts, sorted", 40, 100000, 30, 4},
  };
  std::mt19937 random(7);
  // Kept across all cases and draws, so that anything left by a larger draw would disturb a
  // smaller one after it.
  SolvedImpulseRunScratch scratch;
  for (const DrawCase& c : cases) {
    for (int draw = 0; draw < 20; ++draw) {
      const std::vector<SolvedImpulseRow> rows = contact_rows(random, c.contacts, c.colliders, c.pairs, c.features);
      // The runs are ordered in place, so they are set afresh for each draw; the reference sort
      // gets its own copy in row order.
      scratch.runs = runs_of(rows);
      order_runs_by_contact(rows, scratch);
      EXPECT_EQ(run_firsts(scratch.runs), run_firsts(sorted_by_comparison(rows, runs_of(rows))))
          << c.name << " draw " << draw;
      EXPECT_EQ(scratch.runs.size(), rows.size() / 3) << c.name;
    }
  }
}

}  // namespace
