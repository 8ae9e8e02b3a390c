/*
 * Covers the small value types behind a view: its numeric id, its textual identity, its set of
 * declared components, and the leaf new_view builds from them. Ids come from NEXT_VIEW_ID, a
 * counter shared by the whole process, so tests that depend on its value must isolate or restore
 * it. The others compare ids with each other.
 */
#include "velkora_editor/view/view_id.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>

#include "support/test_views.hpp"
#include "velkora_editor/view/markers.hpp"
#include "velkora_editor/view/view_components.hpp"
#include "velkora_editor/view/view_identity.hpp"

namespace velkora_editor_test {

using velkora_editor::view::NEXT_VIEW_ID;
using velkora_editor::view::ViewId;
using velkora_editor::view::ViewIdentity;

TEST(ViewId, AFreshProcessHandsOutOneThenTwo) {
  // "threadsafe" death tests run the statement in a newly started copy of this program.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Other tests in this process may already have drawn ids, so the first two values can be seen
  // only in a new process. The child reports through its exit code, and the ids are drawn in
  // separate statements to fix their order.
  EXPECT_EXIT(
      {
        const ViewId first = ViewId::next();
        const ViewId second = ViewId::next();
        std::exit(first.get() == 1 && second.get() == 2 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(ViewId, DisplaysItsNumberAndDebugsWithTheTypeName) {
  EXPECT_EQ(fmt::format("{}", ViewId(42)), "42");
  EXPECT_EQ(ViewId(42).debug_text(), "ViewId(42)");
}

TEST(ViewId, AnExhaustedCounterFaultsAndStaysExhausted) {
  const std::uint64_t saved = NEXT_VIEW_ID.load();
  // Both ends count as exhausted: the maximum, which could not be advanced without wrapping, and
  // zero, the value a wrapped counter would hold.
  for (const std::uint64_t at : {std::numeric_limits<std::uint64_t>::max(), std::uint64_t{0}}) {
    NEXT_VIEW_ID = at;
    try {
      ViewId::next();
      // This records the failure without returning, unlike FAIL(), so the saved counter is still
      // restored below.
      ADD_FAILURE() << "no fault at " << at;
    } catch (const tarven_utils::Fault& fault) {
      EXPECT_EQ(fault.message(), "ViewId allocator exhausted");
    }
    EXPECT_EQ(NEXT_VIEW_ID.load(), at) << "no id is handed out again";
  }
  // Later tests in this process draw ids through new_view and would fault if the counter stayed
  // exhausted.
  NEXT_VIEW_ID = saved;
}

TEST(ViewIdentity, ComparesAndHashesByTextAndPrintsItsForms) {
  const ViewIdentity fixed("builtin::log"), owned = ViewIdentity::owned("builtin::log");
  EXPECT_TRUE(fixed.is_static());
  EXPECT_FALSE(owned.is_static());
  EXPECT_EQ(fixed, owned);
  // Equal identities must hash alike, or an owned text would miss an entry stored under a static
  // one in a hashed container.
  EXPECT_EQ(std::hash<ViewIdentity>{}(fixed), std::hash<ViewIdentity>{}(owned));
  EXPECT_NE(fixed, ViewIdentity("builtin::viewport"));
  EXPECT_EQ(fmt::format("{}", owned), "builtin::log");
  EXPECT_EQ(owned.debug_text(), "ViewIdentity(builtin::log)");
}

TEST(ViewComponents, KeepTheLastValueOfAType) {
  velkora_editor::view::ViewComponents components;
  components.insert(velkora_editor::view::ViewVisibility{false});
  components.insert(velkora_editor::view::ViewVisibility{true});
  components.insert(velkora_editor::view::ViewActive{});
  // Three inserts leave two entries, since the second ViewVisibility replaces the first.
  ASSERT_EQ(components.size(), 2u);
  for (const auto& [key, value] : components.entries()) {
    // Finds the entry by its type, so the test does not depend on the order of entries.
    if (key.type_id != typeid(velkora_editor::view::ViewVisibility)) continue;
    EXPECT_EQ(key.type_path, "velkora_editor::view::ViewVisibility");
    EXPECT_EQ(key.short_name(), "ViewVisibility");
    EXPECT_EQ(key.module_path(), "velkora_editor::view");
    EXPECT_EQ(app_framework::reflect::from_dynamic<velkora_editor::view::ViewVisibility>(value).visible, true);
  }
}

TEST(View, EachNewInstanceHasItsOwnIdUnderTheKindsIdentityAndTitle) {
  const auto first = velkora_editor::view::new_view<TestLog>(), second = velkora_editor::view::new_view<TestLog>();
  // leaf() returns a pointer, so both are checked before the lines below dereference them.
  ASSERT_TRUE(first.leaf() && second.leaf());
  EXPECT_EQ(first.leaf()->identity, ViewIdentity("builtin::log"));
  EXPECT_TRUE(first.leaf()->identity.is_static());
  EXPECT_EQ(first.leaf()->title, "Log");
  EXPECT_EQ(first.leaf()->title, second.leaf()->title);
  // The counter rises and `first` is initialised before `second`, so the ids are ordered as well
  // as distinct.
  EXPECT_LT(first.leaf()->id, second.leaf()->id);
  EXPECT_TRUE(first.leaf()->components.empty());
}

}  // namespace velkora_editor_test
