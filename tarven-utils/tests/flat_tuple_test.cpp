// The flat tuple behind compile-time declarations.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "tarven_utils/flat_tuple.hpp"

namespace {

using tarven_utils::flat_apply;
using tarven_utils::flat_get;
using tarven_utils::make_flat_tuple;

// Being constexpr, the tuple can be read by the static_asserts below, so a mistake there stops the
// build before a test runs.
constexpr auto kMixed = make_flat_tuple(1, 2.5, std::string_view("three"), 'c');

static_assert(decltype(kMixed)::size == 4);
static_assert(flat_get<0>(kMixed) == 1 && flat_get<1>(kMixed) == 2.5 && flat_get<2>(kMixed) == "three");
static_assert(decltype(make_flat_tuple())::size == 0);

TEST(FlatTuple, ElementsInOrderAndTwiceTheSameType) {
  // Two elements share a type, so an element can be told apart only by its index: 0 gives "a" and
  // 2 gives "b".
  const auto t = make_flat_tuple(std::string("a"), 7, std::string("b"));
  EXPECT_EQ(flat_get<0>(t), "a");
  EXPECT_EQ(flat_get<1>(t), 7);
  EXPECT_EQ(flat_get<2>(t), "b");
}

TEST(FlatTuple, ApplyPassesEveryElementInOrder) {
  const auto t = make_flat_tuple(std::string("x"), 3, 'z');
  const std::string joined =
      flat_apply([](const std::string& s, int n, char c) { return s + std::to_string(n) + c; }, t);
  EXPECT_EQ(joined, "x3z");
  // An empty tuple still calls the function once, with no arguments, so the pack size comes back
  // as 0.
  EXPECT_EQ(flat_apply([](const auto&... e) { return sizeof...(e); }, make_flat_tuple()), 0u);
}

}  // namespace
