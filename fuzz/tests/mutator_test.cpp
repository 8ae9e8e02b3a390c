#include <gtest/gtest.h>

#include <set>

#include "mutator.hpp"

namespace tarven_fuzz::driver {
namespace {

Bytes bytes_of(std::string_view text) { return Bytes(text.begin(), text.end()); }

std::vector<Bytes> mutants(std::uint64_t seed, std::size_t count, std::size_t max_length = 1024) {
  Mutator mutator(seed, {"<geom", "\"name\":"}, max_length);
  const std::vector<Bytes> corpus = {bytes_of("<mujoco><body pos=\"0 1.5 -2\"/></mujoco>"), bytes_of("{\"a\": 12}")};
  std::vector<Bytes> out;
  for (std::size_t i = 0; i < count; ++i) out.push_back(mutator.mutate(corpus[i % 2], corpus));
  return out;
}

TEST(Mutator, SameSeedGivesSameMutants) {
  EXPECT_EQ(mutants(7, 200), mutants(7, 200));
  EXPECT_NE(mutants(7, 200), mutants(8, 200));
}

TEST(Mutator, MutantsVaryAndKeepTheLengthLimit) {
  const std::vector<Bytes> out = mutants(3, 2000, 48);
  const std::set<Bytes> distinct(out.begin(), out.end());
  EXPECT_GT(distinct.size(), 1500u);
  for (const Bytes& m : out) EXPECT_LE(m.size(), 48u);
}

TEST(Mutator, UsesDictionaryTokensAndEdgeNumbers) {
  bool token = false;
  bool number = false;
  for (const Bytes& m : mutants(11, 3000)) {
    const std::string text(m.begin(), m.end());
    token = token || text.find("<geom") != std::string::npos || text.find("\"name\":") != std::string::npos;
    number = number || text.find("1e309") != std::string::npos || text.find("4294967296") != std::string::npos;
  }
  EXPECT_TRUE(token);
  EXPECT_TRUE(number);
}

TEST(Mutator, GrowsAnEmptyInput) {
  Mutator mutator(1, {}, 64);
  bool grew = false;
  for (int i = 0; i < 20; ++i) grew = grew || !mutator.mutate({}, {}).empty();
  EXPECT_TRUE(grew);
}

}  // namespace
}  // namespace tarven_fuzz::driver
