/*
 * Checks that a set built from a sequence keeps the sequence's order and positions, finds assets
 * by name, and rejects a repeated name or an index past the end. HeightField stands in as the
 * asset, its row count marking which element came back. The last test looks at the set through its
 * type-erased base.
 */
#include "tarven_utils/asset.hpp"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tarven_utils/any.hpp"
#include "tarven_utils/fault.hpp"

namespace {

using tarven_utils::any::AsAny;
using tarven_utils::asset::AssetSet;

struct HeightField {
  std::optional<std::string> label;
  int rows = 0;
  std::optional<std::string> name() const { return label; }
};

HeightField named(const char* name, int rows) { return {name, rows}; }

std::vector<int> rows_of(const AssetSet<HeightField>& set) {
  std::vector<int> rows;
  for (const HeightField& asset : set) rows.push_back(asset.rows);
  return rows;
}

TEST(AssetSet, EmptySequence) {
  // The explicit vector keeps this from being read as any other kind of brace initialisation.
  const AssetSet<HeightField> set(std::vector<HeightField>{});
  EXPECT_EQ(set.len(), 0u);
  EXPECT_EQ(set.index_of(""), std::nullopt);
  EXPECT_TRUE(rows_of(set).empty());
}

TEST(AssetSet, NamesFollowSequenceOrder) {
  const AssetSet<HeightField> set({named("a", 1), named("b", 2), named("c", 3)});
  EXPECT_EQ(set.len(), 3u);
  EXPECT_EQ(set.index_of("a"), 0u);
  EXPECT_EQ(set.index_of("b"), 1u);
  EXPECT_EQ(set.index_of("c"), 2u);
  EXPECT_EQ(set.index_of("d"), std::nullopt);
  EXPECT_EQ(set.at(1).rows, 2);
  EXPECT_EQ(rows_of(set), (std::vector<int>{1, 2, 3}));
}

// The unnamed asset still takes position 1, so the one after it is found at 2 rather than 1.
TEST(AssetSet, UnnamedAssetsCountButAreNotIndexed) {
  const AssetSet<HeightField> set({named("a", 1), HeightField{std::nullopt, 2}, named("", 3)});
  EXPECT_EQ(set.len(), 3u);
  EXPECT_EQ(set.at(1).rows, 2);
  EXPECT_EQ(set.index_of("a"), 0u);
  EXPECT_EQ(set.index_of(""), 2u);  // an empty name is still a name
}

TEST(AssetSet, FaultsOnDuplicateNameAndIndexPastTheEnd) {
  struct Case {
    void (*call)();
    const char* message;
  };
  // The unnamed asset between the two named "a" shows that the duplicate is found without their
  // being neighbours. In the second case index 1 is the first one past a single element.
  const Case cases[] = {
      {[] { AssetSet<HeightField>({named("a", 1), HeightField{}, named("a", 2)}); },
       "asset name already exists: a"},
      {[] { (void)AssetSet<HeightField>({named("a", 1)}).at(1); },
       "index out of bounds: the len is 1 but the index is 1"},
  };
  for (const Case& c : cases) {
    try {
      c.call();
      ADD_FAILURE() << "no fault for " << c.message;
    } catch (const tarven_utils::Fault& f) {
      EXPECT_EQ(f.message(), c.message);
    }
  }
}

TEST(AssetSet, DowncastsOnlyToItsOwnType) {
  AssetSet<HeightField> set({named("a", 1)});
  AsAny& erased = set;
  EXPECT_EQ(erased.as_any().downcast<AssetSet<HeightField>>(), &set);
  EXPECT_EQ(erased.as_any_mut().downcast<AssetSet<HeightField>>(), &set);
  EXPECT_EQ(erased.as_any().type(), typeid(AssetSet<HeightField>));
  EXPECT_EQ(erased.as_any().downcast<AssetSet<int>>(), nullptr);
  // The match is on the exact type: asking for the base class gives null too, although the set
  // derives from it.
  EXPECT_EQ(erased.as_any().downcast<AsAny>(), nullptr);
  EXPECT_EQ(erased.as_any_mut().downcast<HeightField>(), nullptr);
}

}  // namespace
