/*
 * Runs apply_list_op on a table of cases, each with one op, a weaker list and the list expected
 * after the op has edited it in place. The last case fixes the order of the parts: "a" is both
 * deleted and prepended and must end up in front, so deletion comes first.
 */
#include "usd/list_op_apply.hpp"

#include <gtest/gtest.h>

namespace usd {
namespace {

TEST(ListOpApply, EachPartEditsTheWeakerList) {
  using List = std::vector<std::string>;
  struct Case {
    ListOp<std::string> op;
    List weaker;
    List result;
  };
  auto op = [](auto setter) {
    ListOp<std::string> out;
    setter(out);
    return out;
  };
  std::vector<Case> cases{
      {op([](auto& o) {
         o.is_explicit = true, o.explicit_items = {"x", "y", "x"};
       }),
       {"a"},
       {"x", "y"}},
      {op([](auto& o) { o.is_explicit = true; }), {"a"}, {}},
      {op([](auto& o) {
         o.added_items = {"a", "c"};
       }),
       {"a", "b"},
       {"a", "b", "c"}},
      {op([](auto& o) {
         o.deleted_items = {"a", "z"};
       }),
       {"a", "b"},
       {"b"}},
      {op([](auto& o) {
         // An item already present moves instead of appearing twice.
         o.prepended_items = {"c", "b"};
       }),
       {"a", "b"},
       {"c", "b", "a"}},
      {op([](auto& o) { o.appended_items = {"a"}; }), {"a", "b"}, {"b", "a"}},
      {op([](auto& o) {
         // "b" is not named in the order, so it stays behind "a", which it followed; the unknown
         // "z" is ignored.
         o.ordered_items = {"c", "a", "z"};
       }),
       {"a", "b", "c"},
       {"c", "a", "b"}},
      {op([](auto& o) { o.deleted_items = {"a"}, o.prepended_items = {"a"}; }), {"a", "b"}, {"a", "b"}},
  };
  for (const Case& c : cases) {
    List list = c.weaker;
    apply_list_op(c.op, list);
    EXPECT_EQ(list, c.result);
  }
}

}  // namespace
}  // namespace usd
