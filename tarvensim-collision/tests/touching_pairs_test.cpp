// The touching pairs' sorted array holds what a std::map refilled the same way would
// hold, in the same order, through refills that keep, drop and add keys.

#include "tarvensim_collision/low/data/touching_pairs.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <random>
#include <vector>

#include "tarven_utils/fault.hpp"

namespace {

using tarvensim_collision::low::data::TouchingPair;
using tarvensim_collision::low::data::TouchingPairs;
using tarvensim_core::utils::OrderedPair;
using Reference = std::map<OrderedPair, TouchingPair>;

void expect_same(const TouchingPairs& pairs, const Reference& reference, int step) {
  ASSERT_EQ(pairs.size(), reference.size()) << step;
  auto expected = reference.begin();
  for (const auto& [key, value] : pairs) {
    ASSERT_EQ(key, expected->first) << step;
    ASSERT_EQ(value, expected->second) << step;
    ++expected;
  }
}

TEST(TouchingPairs, RefillsLikeAMapRefilledInOrder) {
  // Steps over eight colliders: each pair touches with a chance that drifts, found in a
  // shuffled order (as a broad phase's walk finds them), sometimes twice in a step.
  TouchingPairs pairs;
  std::mt19937 random(7);
  std::vector<OrderedPair> all;
  for (std::uint64_t a = 0; a < 8; ++a) {
    for (std::uint64_t b = a + 1; b < 8; ++b) all.push_back({a, b});
  }
  for (int step = 0; step < 200; ++step) {
    std::shuffle(all.begin(), all.end(), random);
    Reference reference;
    pairs.begin_refill();
    std::uint64_t first = 0;
    for (const OrderedPair& key : all) {
      if (random() % 4 != 0) continue;
      const std::uint64_t times = random() % 10 == 0 ? 2 : 1;
      for (std::uint64_t t = 0; t < times; ++t) {
        const TouchingPair value{key.high, key.low, first, 1 + t};
        pairs.insert_or_assign(key, value);
        reference.insert_or_assign(key, value);
        first += 1 + t;
      }
    }
    pairs.end_refill();
    expect_same(pairs, reference, step);
    for (const OrderedPair& key : all) ASSERT_EQ(pairs.contains(key), reference.contains(key)) << step;
  }
}

TEST(TouchingPairs, InsertsInOrderOutsideARefill) {
  TouchingPairs pairs;
  pairs.insert_or_assign({3, 4}, {3, 4, 0, 1});
  pairs.insert_or_assign({0, 9}, {0, 9, 1, 2});
  pairs[{1, 2}] = TouchingPair{2, 1, 3, 1};
  pairs.insert_or_assign({3, 4}, {4, 3, 4, 2});
  expect_same(pairs,
              {{{0, 9}, {0, 9, 1, 2}}, {{1, 2}, {2, 1, 3, 1}}, {{3, 4}, {4, 3, 4, 2}}}, 0);
  EXPECT_EQ(pairs.at({1, 2}).first_contact, 3u);
  EXPECT_EQ(pairs.count({0, 1}), 0u);
  try {
    pairs.at({0, 1});
    FAIL();
  } catch (const tarven_utils::Fault& f) {
    EXPECT_STREQ(f.what(), "no touching pair (0, 1)");
  }
}

TEST(TouchingPairs, ARefillFindingNothingEmptiesIt) {
  TouchingPairs pairs;
  pairs.insert_or_assign({0, 1}, {0, 1, 0, 1});
  pairs.begin_refill();
  pairs.end_refill();
  EXPECT_TRUE(pairs.empty());
}

}  // namespace
