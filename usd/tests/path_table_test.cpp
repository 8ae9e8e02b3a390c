/*
 * Checks that PathTable turns paths into ids and back without loss, that shared prefixes share
 * entries, and that last_element_start finds where the final element begins. Ids returned by the
 * insert calls feed text, parent and is_variant, and are compared with what the find calls return.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "usd/path_table.hpp"

namespace usd {
namespace {

TEST(PathTable, EachPathIsFoundAndWrittenBackAsInserted) {
  // Covers an empty selection, a dot inside a selection, two variant sets in a row, and prims that
  // follow a closing brace without a slash.
  const std::vector<std::string> paths{"/",      "/A",         "/A/B",          "/A{v=x}",       "/A{v=}",
                                       "/A{v=x}B", "/A{v=x}B.p", "/A/B.physics:mass", "/A{v=a.b}C/D", "/A{v=x}{w=y}"};
  PathTable table;
  std::vector<PathTable::Id> ids;
  for (const std::string& path : paths) ids.push_back(table.insert(path));
  for (std::size_t i = 0; i < paths.size(); ++i) {
    EXPECT_EQ(table.text(ids[i]), paths[i]);
    EXPECT_EQ(table.find(paths[i]), ids[i]) << paths[i];
    // A second insert must return the first id.
    EXPECT_EQ(table.insert(paths[i]), ids[i]) << paths[i];
  }
}

TEST(PathTable, PrefixesAreSharedAndOnlyInsertedPathsAreFound) {
  PathTable table;
  PathTable::Id deep = table.insert("/A/B/C.p");
  // The root, /A, /A/B, /A/B/C and the property: one entry per element.
  EXPECT_EQ(table.size(), 5u);
  EXPECT_EQ(table.text(table.parent(deep)), "/A/B/C");
  EXPECT_EQ(table.text(table.parent(table.parent(deep))), "/A/B");
  // /A/BC shares text with /A/B but no element, so a plain text prefix match would be wrong here.
  for (const char* missing : {"", "/A/B/C.q", "/A/B/D", "/A/BC", "A", "//A", "/A/B/C.p/"})
    EXPECT_FALSE(table.find(missing)) << missing;
}

TEST(PathTable, ChildPrimsOfVariantsAddNoSlash) {
  PathTable table;
  PathTable::Id a = table.insert_child_prim(PathTable::kRoot, "A");
  // A variant is inserted with its braces as the element text, through insert_child and not
  // insert_child_prim.
  PathTable::Id variant = table.insert_child(a, "{shape=box}");
  EXPECT_TRUE(table.is_variant(variant));
  EXPECT_FALSE(table.is_variant(a));
  EXPECT_EQ(table.text(table.insert_child_prim(variant, "Cube")), "/A{shape=box}Cube");
  EXPECT_EQ(table.text(table.insert_child_prim(a, "B")), "/A/B");
  EXPECT_EQ(table.find("/A{shape=box}Cube"), table.insert_child_prim(variant, "Cube"));
}

// A parent's children are found whether it has few (read from its list) or many (hashed).
TEST(PathTable, ChildrenAreFoundUnderFewAndManySiblings) {
  PathTable table;
  PathTable::Id few = table.insert_child_prim(PathTable::kRoot, "Few");
  PathTable::Id many = table.insert_child_prim(PathTable::kRoot, "Many");
  for (int i = 0; i < 100; ++i) {
    const std::string name = "C" + std::to_string(i);
    // Few stops at three children while Many reaches 100, so both ways of looking up a child are
    // used.
    if (i < 3) table.insert_child_prim(few, name);
    table.insert_child_prim(many, name);
  }
  for (int i = 0; i < 100; ++i) {
    const std::string name = "C" + std::to_string(i);
    auto found = table.find_child_prim(many, name);
    ASSERT_TRUE(found) << name;
    EXPECT_EQ(table.text(*found), "/Many/" + name);
    EXPECT_EQ(table.find_child_prim(few, name).has_value(), i < 3) << name;
    EXPECT_EQ(table.insert_child_prim(many, name), *found);
  }
  EXPECT_FALSE(table.find_child_prim(many, "C100"));
  // The root, Few, Many, 3 children and 100 children make 106; the repeated inserts above add
  // nothing.
  EXPECT_EQ(table.size(), 106u);
}

TEST(PathTable, LastElementStarts) {
  struct Case {
    const char* path;
    std::size_t start;
  };
  // The slash, brace or dot that opens an element belongs to it, but a closing brace does not. In
  // /A{v=x}B the brace closes at index 6, so B starts at 7.
  for (Case c : {Case{"/A", 0}, Case{"/A/B", 2}, Case{"/A{v=x}", 2}, Case{"/A{v=x}B", 7}, Case{"/A.p", 2},
                 Case{"/A{v=a.b}C", 9}, Case{"/", 0}, Case{"", 0}})
    EXPECT_EQ(last_element_start(c.path), c.start) << c.path;
}

}  // namespace
}  // namespace usd
