/*
 * Merges optionals, lists, maps and records under three modes, and checks both the merged target
 * and the returned result, which is a success or an error text. A record takes part through a
 * merge overload beside its type that hands its fields to merge_fields, which works through them
 * in the order given and stops at the first error. Nothing is rolled back: what was merged before
 * a conflict stays in the target, so a failed merge can leave it partly changed.
 */
#include "tarven_utils/merge.hpp"

#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <gtest/gtest.h>

namespace records {

using tarven_utils::merge::field;
using tarven_utils::merge::merge_fields;
using tarven_utils::merge::MergeMode;
using tarven_utils::merge::MergeResult;

// A nested record with one optional field, so a conflict inside it has to travel out through the
// record that holds it.
struct Inner {
  std::optional<int> level;
};

// Lives in the namespace of its type so that argument-dependent lookup finds it when the library
// merges a field of type Inner.
MergeResult merge(Inner& target, Inner incoming, MergeMode mode) {
  return merge_fields(mode, field("level", target.level, incoming.level));
}

/// A record with every kind of field: optional, list, nested record, always set.
struct Element {
  std::optional<float> size;
  std::vector<int> items;
  Inner inner;
  // A plain string has no empty state that counts as unset. KeepExisting therefore never replaces
  // it, Overwrite always does, and NoConflict always fails on it.
  std::string name;
  std::optional<std::string> material;
};

MergeResult merge(Element& target, Element incoming, MergeMode mode) {
  // The order of the fields here is the order of merging, so it decides which conflict is reported
  // and which fields are already merged by then. A conflict in inner leaves name and material
  // untouched.
  return merge_fields(mode, field("size", target.size, incoming.size),
                      field("items", target.items, incoming.items),
                      field("inner", target.inner, incoming.inner),
                      field("name", target.name, incoming.name),
                      field("material", target.material, incoming.material));
}

}  // namespace records

namespace {

using tarven_utils::merge::merge;
using tarven_utils::merge::MergeMode;

constexpr MergeMode kModes[] = {MergeMode::KeepExisting, MergeMode::Overwrite, MergeMode::NoConflict};
// The text for an optional carries no field name, so a conflict on a nested level reads the same
// as one on a bare optional.
const char* const kOptionConflict = "Conflict found during merge_no_conflict for Option";

// Pins the numeric values and the size, so that reordering the modes or widening the type is
// noticed.
TEST(Merge, ModesAreOneByte) {
  EXPECT_EQ(static_cast<int>(MergeMode::KeepExisting), 0);
  EXPECT_EQ(static_cast<int>(MergeMode::Overwrite), 1);
  EXPECT_EQ(static_cast<int>(MergeMode::NoConflict), 2);
  EXPECT_EQ(sizeof(MergeMode), 1u);
}

TEST(Merge, OptionalValues) {
  struct Case {
    std::optional<int> target, incoming;
    MergeMode mode;
    std::optional<int> merged;
    std::optional<std::string> error;
  };
  // With at most one side set, the modes agree: the value that exists wins. They part only when
  // both are set, where 1 and 2 give 1, 2, or an error that leaves 1 in place.
  const Case cases[] = {
      {std::nullopt, std::nullopt, MergeMode::KeepExisting, std::nullopt, std::nullopt},
      {std::nullopt, std::nullopt, MergeMode::Overwrite, std::nullopt, std::nullopt},
      {std::nullopt, std::nullopt, MergeMode::NoConflict, std::nullopt, std::nullopt},
      {std::nullopt, 2, MergeMode::KeepExisting, 2, std::nullopt},
      {std::nullopt, 2, MergeMode::Overwrite, 2, std::nullopt},
      {std::nullopt, 2, MergeMode::NoConflict, 2, std::nullopt},
      {1, std::nullopt, MergeMode::NoConflict, 1, std::nullopt},
      {1, 2, MergeMode::KeepExisting, 1, std::nullopt},
      {1, 2, MergeMode::Overwrite, 2, std::nullopt},
      {1, 2, MergeMode::NoConflict, 1, kOptionConflict},
  };
  for (const Case& c : cases) {
    auto target = c.target;
    const auto result = merge(target, c.incoming, c.mode);
    EXPECT_EQ(target, c.merged);
    EXPECT_EQ(result.has_value(), !c.error);
    // The error is read only when one is both expected and present, since a result holding success
    // has none to read.
    if (c.error && !result) {
      EXPECT_EQ(result.error(), *c.error);
    }
  }
}

TEST(Merge, ListsAppendInEveryMode) {
  // Lists are joined and not compared, so even NoConflict succeeds with both sides filled. The
  // incoming items go after the existing ones.
  for (MergeMode mode : kModes) {
    std::vector<int> target = {1, 2};
    EXPECT_TRUE(merge(target, std::vector<int>{3, 4, 5}, mode));
    EXPECT_EQ(target, (std::vector<int>{1, 2, 3, 4, 5}));
  }
}

// The same tests run for the ordered and the unordered map, which must agree on every result that
// does not depend on iteration order.
template <class Map>
class NamedMapMerge : public ::testing::Test {};
using MapTypes = ::testing::Types<std::map<std::string, int>, std::unordered_map<std::string, int>>;
TYPED_TEST_SUITE(NamedMapMerge, MapTypes);

TYPED_TEST(NamedMapMerge, KeepExistingAndOverwrite) {
  struct Case {
    MergeMode mode;
    int shared;
  };
  // Only the shared key "a" depends on the mode: it stays 1 or becomes 10. Keys found on one side
  // alone are kept or added in both modes.
  for (const Case& c : {Case{MergeMode::KeepExisting, 1}, Case{MergeMode::Overwrite, 10}}) {
    TypeParam target = {{"a", 1}, {"only_target", 2}};
    EXPECT_TRUE(merge(target, TypeParam{{"a", 10}, {"only_incoming", 3}}, c.mode));
    EXPECT_EQ(target, (TypeParam{{"a", c.shared}, {"only_target", 2}, {"only_incoming", 3}}));
  }
}

TYPED_TEST(NamedMapMerge, NoConflictNamesTheSharedKey) {
  TypeParam target = {{"b", 1}};
  const auto result = merge(target, TypeParam{{"b", 2}}, MergeMode::NoConflict);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "Conflict key found during merge_no_conflict: b");
  EXPECT_EQ(target, (TypeParam{{"b", 1}}));

  // The failed merge left the target usable, and a merge with no shared key then succeeds in the
  // same mode.
  EXPECT_TRUE(merge(target, TypeParam{{"c", 3}}, MergeMode::NoConflict));
  EXPECT_EQ(target, (TypeParam{{"b", 1}, {"c", 3}}));
}

TEST(Merge, NoConflictKeepsMapEntriesInsertedBeforeTheConflict) {
  std::map<std::string, int> target = {{"b", 1}};
  // An ordered map visits its keys in sequence, which makes the partial result predictable: "a" is
  // inserted, "b" conflicts and "c" is never reached. An unordered map could not promise which
  // entries got in.
  const auto result = merge(target, std::map<std::string, int>{{"a", 5}, {"b", 6}, {"c", 7}},
                            MergeMode::NoConflict);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "Conflict key found during merge_no_conflict: b");
  EXPECT_EQ(target, (std::map<std::string, int>{{"a", 5}, {"b", 1}}));
}

records::Element element(std::optional<float> size, std::vector<int> items, std::optional<int> level,
                         std::string name, std::optional<std::string> material) {
  // Fills the record in the order its fields are declared; the inner braces wrap the level in an
  // Inner. Reordering the fields of Element would break this.
  return {size, std::move(items), {level}, std::move(name), std::move(material)};
}

TEST(Merge, RecordsMergeFieldByField) {
  // A default class applied to an element: the element's own attributes win.
  auto target = element(1.0f, {1}, std::nullopt, "own", std::nullopt);
  // Unset fields are filled (level becomes 3, material "steel") and set ones stay, but the list
  // grows to {1, 2} all the same, as lists append in every mode.
  EXPECT_TRUE(merge(target, element(2.0f, {2}, 3, "class", "steel"), MergeMode::KeepExisting));
  EXPECT_EQ(target.size, 1.0f);
  EXPECT_EQ(target.items, (std::vector<int>{1, 2}));
  EXPECT_EQ(target.inner.level, 3);
  EXPECT_EQ(target.name, "own");
  EXPECT_EQ(target.material, "steel");

  // A repeated element: the later one wins where it has a value.
  target = element(1.0f, {1}, 4, "first", "wood");
  // An unset incoming value does not erase what is there, so size and material survive an
  // Overwrite, and an empty list adds nothing.
  EXPECT_TRUE(merge(target, element(std::nullopt, {}, 5, "second", std::nullopt), MergeMode::Overwrite));
  EXPECT_EQ(target.size, 1.0f);
  EXPECT_EQ(target.items, (std::vector<int>{1}));
  EXPECT_EQ(target.inner.level, 5);
  EXPECT_EQ(target.name, "second");
  EXPECT_EQ(target.material, "wood");
}

TEST(Merge, RecordStopsAtTheFirstConflict) {
  struct Case {
    records::Element target, incoming;
    const char* error;
    records::Element merged;
  };
  const Case cases[] = {
      // The nested record's conflict comes first; the fields before it stay merged.
      {element(std::nullopt, {1}, 4, "a", std::nullopt), element(2.0f, {2}, 5, "b", "steel"), kOptionConflict,
       element(2.0f, {1, 2}, 4, "a", std::nullopt)},
      // A field that always holds a value conflicts at once.
      {element(std::nullopt, {}, std::nullopt, "a", std::nullopt), element(std::nullopt, {}, 5, "b", "steel"),
       "Conflict found during merge_no_conflict for field name", element(std::nullopt, {}, 5, "a", std::nullopt)},
  };
  for (const Case& c : cases) {
    // Works on a copy because the cases are const. The fields are then compared one by one, to
    // show exactly how far the merge got.
    auto target = c.target;
    const auto result = merge(target, c.incoming, MergeMode::NoConflict);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), c.error);
    EXPECT_EQ(target.size, c.merged.size);
    EXPECT_EQ(target.items, c.merged.items);
    EXPECT_EQ(target.inner.level, c.merged.inner.level);
    EXPECT_EQ(target.name, c.merged.name);
    EXPECT_EQ(target.material, c.merged.material);
  }
}

}  // namespace
