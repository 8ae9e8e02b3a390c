// Equality constraints and tendons: reading, merging and renaming.

#include <gtest/gtest.h>

#include "read_support.hpp"
#include "velkora_scene_descriptor/constraint/equality_constraint_set.hpp"
#include "velkora_scene_descriptor/tendon.hpp"

namespace {

using namespace velkora_scene_descriptor;
using namespace velkora_scene_descriptor::constraint;
using read_support::expect_errors;
using read_support::read;
using tools::name::NameModifyKind;

// Feeds JSON text for equality constraints and tendons through the shared read helpers and
// compares the resulting fields, or the expected error text with its line and column. Other tests
// build the same records in memory, then merge or rename them. Long nested values stand in the
// JSON as the placeholder words SPRING and LF, which are swapped for full text before reading.
// Many expected columns are counted from the exact characters of the input, so even a changed
// space in a literal can move them.
const char* SPRING = R"({"spring": {"k": 1, "d": 2}, "impedance": [0.9, 0.95, 0.001, 0.5, 2]})";

// Swaps the first SPRING in the text for the full spring object. The search is case-sensitive, so
// the key "spring" is left alone. Just one occurrence is replaced, and a document without the
// placeholder makes `replace` throw std::out_of_range, because `find` then returns npos.
std::string with_spring(const std::string& document) {
  std::string out = document;
  out.replace(out.find("SPRING"), 6, SPRING);
  return out;
}

TEST(EqualityRecords, SetNeedsItsThreeLists) {
  // Empty lists are valid content. What the reader rejects is an absent list, as the cases below
  // show.
  const auto empty = read<EqualityConstraintSet>(R"({"connects": [], "welds": [], "joints": []})");
  EXPECT_TRUE(empty.connects.empty() && empty.welds.empty() && empty.joints.empty());
  // A missing key is reported at the closing brace: {"welds": []} has 13 characters, hence column
  // 13. That input lacks `joints` too, but the error names `connects`, the earlier of the two in
  // the record's order.
  expect_errors<EqualityConstraintSet>({
      {R"({"welds": []})", "missing field `connects` at line 1 column 13"},
      {R"({"connects": [], "joints": []})", "missing field `welds` at line 1 column 30"},
      {R"({"connects": [], "welds": []})", "missing field `joints` at line 1 column 29"},
      {"[[], []]", "invalid length 2, expected struct EqualityConstraintSet with 3 elements at line 1 column 8"},
  });
}

TEST(EqualityRecords, Welds) {
  // Keyed form: `name`, `link_b` and `relative_pose` are left out and come back as empty
  // optionals, not as errors.
  const auto anchor = read<EqualityWeld>(with_spring(
      R"({"active": true, "spring": SPRING, "weld_type": {"LinkAnchor": {"link_a": "arm", "anchor": [1, 2, 3],
          "torque_scale": 2}}})"));
  EXPECT_FALSE(anchor.name);
  EXPECT_TRUE(anchor.active);
  EXPECT_EQ(anchor.spring.spring.k, 1.0f);
  const auto& link_anchor = std::get<WeldLinkAnchor>(anchor.weld_type);
  EXPECT_EQ(link_anchor.link_a, "arm");
  EXPECT_FALSE(link_anchor.link_b);
  EXPECT_FALSE(link_anchor.relative_pose);
  EXPECT_EQ(link_anchor.anchor, Eigen::Vector3f(1, 2, 3));
  EXPECT_EQ(link_anchor.torque_scale, 2.0f);
  // Array form: values are matched by position, so the absent name needs an explicit null to keep
  // `active` in the second slot.
  const auto array = read<EqualityWeld>(
      with_spring(R"([null, false, SPRING, {"SitePair": ["a", "b", 1]}])"));
  EXPECT_FALSE(array.active);
  EXPECT_EQ(std::get<WeldSitePair>(array.weld_type).site_b, "b");
  // Fills both optional slots of the anchor. The pose is kept as seven plain numbers in document
  // order.
  const auto pose = read<EqualityWeld>(with_spring(
      R"({"name": "w", "active": true, "spring": SPRING, "weld_type": {"LinkAnchor":
          ["a", "b", [0, 0, 0], [1, 2, 3, 1, 0, 0, 0], 1]}})"));
  EXPECT_EQ(std::get<WeldLinkAnchor>(pose.weld_type).relative_pose, (std::array<float, 7>{1, 2, 3, 1, 0, 0, 0}));
  // A bad value is reported as soon as it is met, ahead of missing keys: the cases with a wrong
  // `weld_type` also lack `spring`, yet the error is about the variant. Variant names are
  // case-sensitive, so `linkAnchor` is unknown. In array form a null still counts as an element,
  // which is why four entries give length 4 and not a missing `torque_scale`.
  expect_errors<EqualityWeld>({
      {R"({"spring": 1})", "invalid type: integer `1`, expected struct ImpedanceSpring at line 1 column 13"},
      {R"({"name": "w"})", "missing field `active` at line 1 column 13"},
      {R"({"active": true, "weld_type": "LinkAnchor"})",
       "invalid type: unit variant, expected struct variant at line 1 column 43"},
      {R"({"active": true, "weld_type": {"linkAnchor": {}}})",
       "unknown variant `linkAnchor`, expected `LinkAnchor` or `SitePair` at line 1 column 43"},
      {R"({"active": true, "weld_type": {"SitePair": {"site_a": "a", "site_b": "b"}}})",
       "missing field `torque_scale` at line 1 column 73"},
      {R"({"active": true, "weld_type": {"LinkAnchor": ["a", null, [0, 0, 0], [1, 2, 3, 4, 5, 6], 1]}})",
       "invalid length 6, expected an array of length 7 at line 1 column 86"},
      {R"({"active": true, "weld_type": {"LinkAnchor": ["a", null, [0, 0, 0], null]}})",
       "invalid length 4, expected struct variant WeldConstraintType::LinkAnchor with 5 elements at line 1 column 73"},
      {"[null, true]", "invalid length 2, expected struct EqualityWeld with 4 elements at line 1 column 12"},
  });
}

TEST(EqualityRecords, ConnectsAndJointCouplings) {
  // A connect's SitePair takes two site names and no `torque_scale`, unlike the weld variant of
  // the same name, which requires it.
  const auto connect = read<EqualityConnect>(with_spring(
      R"({"active": true, "spring": SPRING, "connect_type": {"SitePair": {"site_a": "a", "site_b": "b"}}})"));
  EXPECT_FALSE(connect.name);
  EXPECT_EQ(std::get<ConnectSitePair>(connect.connect_type).site_a, "a");
  // `joint_b` may be omitted, while `polycoeff` must hold exactly five numbers; four are refused
  // below.
  const auto coupling = read<EqualityJoint>(
      with_spring(R"({"active": true, "spring": SPRING, "joint_a": "j", "polycoeff": [0, 1, 2, 3, 4]})"));
  EXPECT_FALSE(coupling.joint_b);
  EXPECT_EQ(coupling.polycoeff, (std::array<float, 5>{0, 1, 2, 3, 4}));
  expect_errors<EqualityConnect>({
      {R"({"active": true, "connect_type": {"LinkAnchor": {"link_a": "a", "anchor": [0, 0]}}})",
       "invalid length 2, expected a matrix array at line 1 column 80"},
      {R"({"active": true, "connect_type": {"SitePair": ["a"]}})",
       "invalid length 1, expected struct variant ConnectConstraintType::SitePair with 2 elements at line 1 column 51"},
  });
  expect_errors<EqualityJoint>({
      {R"({"polycoeff": [0, 1, 2, 3]})", "invalid length 4, expected an array of length 5 at line 1 column 26"},
  });
}

TEST(EqualityRecords, DefaultsOfRecordsBuiltInMemory) {
  // These defaults apply to records built in C++ and do not fill gaps in a document: `active` is
  // true here, yet reading a weld without that key fails in the Welds test. The same holds for
  // `torque_scale`.
  const EqualityWeld weld;
  EXPECT_TRUE(weld.active);
  EXPECT_EQ(weld.spring, force::ImpedanceSpring{});
  const auto& anchor = std::get<WeldLinkAnchor>(weld.weld_type);
  EXPECT_EQ(anchor.link_a, "");
  EXPECT_FALSE(anchor.link_b || anchor.relative_pose);
  EXPECT_EQ(anchor.torque_scale, 1.0f);
  // A default-constructed std::variant holds its first alternative, so the order of alternatives
  // decides this result unless the record sets another.
  EXPECT_TRUE(std::holds_alternative<ConnectLinkAnchor>(EqualityConnect{}.connect_type));
  EXPECT_EQ(EqualityJoint{}.polycoeff, (std::array<float, 5>{}));
}

/// A default record with `edit` applied.
template <class T, class Edit>
T with(Edit edit) {
  // `edit` must take its argument by reference, as the lambdas here do with `auto&`; a by-value
  // parameter would change a copy and leave the returned record at its defaults.
  T record;
  edit(record);
  return record;
}

TEST(EqualityRecords, MergeAppendsUnderEveryStrategy) {
  using tarven_utils::merge::MergeMode;
  // The name C1 is in both sets on purpose. Even NoConflict accepts it, and the merged list holds
  // 1 + 1 = 2 connects, because the lists are joined without matching names.
  for (const auto mode : {MergeMode::KeepExisting, MergeMode::Overwrite, MergeMode::NoConflict}) {
    // Both sets are rebuilt for each mode. A set kept from the previous round would already hold
    // two connects and end with three.
    EqualityConstraintSet self;
    self.connects.push_back(with<EqualityConnect>([](auto& c) { c.name = "C1"; }));
    self.welds.push_back(with<EqualityWeld>([](auto& w) { w.name = "W1"; }));
    EqualityConstraintSet other;
    other.connects.push_back(with<EqualityConnect>([](auto& c) { c.name = "C1"; }));
    other.joints.push_back(with<EqualityJoint>([](auto& j) { j.name = "J2"; }));
    // The ASSERT forms leave the whole test on failure, which protects the indexing below but also
    // skips the remaining modes.
    ASSERT_TRUE(merge(self, other, mode));
    ASSERT_EQ(self.connects.size(), 2u);
    EXPECT_EQ(self.connects[1].name, "C1");
    EXPECT_EQ(self.welds.size(), 1u);
    ASSERT_EQ(self.joints.size(), 1u);
    EXPECT_EQ(self.joints[0].name, "J2");
  }
}

TEST(EqualityRecords, RenameFollowsReferences) {
  EqualityConstraintSet set;
  // `link_b` is left empty to show that a rename does not invent a reference where there was none.
  set.welds.push_back(with<EqualityWeld>([](auto& w) {
    w.name = "w";
    w.weld_type = WeldLinkAnchor{"arm", std::nullopt, Eigen::Vector3f::Zero(), std::nullopt, 1.0f};
  }));
  set.connects.push_back(with<EqualityConnect>([](auto& c) { c.connect_type = ConnectSitePair{"s1", "s2"}; }));
  set.joints.push_back(with<EqualityJoint>([](auto& j) {
    j.joint_a = "ja";
    j.joint_b = "jb";
  }));
  set.joints.push_back(with<EqualityJoint>([](auto& j) { j.joint_a = "jc"; }));
  // One call on the set reaches each record's own name and the links, sites and joints it refers
  // to, so "arm" becomes "t_arm". An absent name stays absent and does not turn into a bare "t_".
  set.modify_name_with_kind(NameModifyKind::Prefix, "t_", false);
  EXPECT_EQ(set.welds[0].name, "t_w");
  EXPECT_EQ(std::get<WeldLinkAnchor>(set.welds[0].weld_type).link_a, "t_arm");
  EXPECT_FALSE(std::get<WeldLinkAnchor>(set.welds[0].weld_type).link_b);
  EXPECT_FALSE(set.connects[0].name);
  EXPECT_EQ(std::get<ConnectSitePair>(set.connects[0].connect_type).site_b, "t_s2");
  EXPECT_EQ(set.joints[0].joint_b, "t_jb");
  EXPECT_FALSE(set.joints[1].name);
  EXPECT_EQ(set.joints[1].joint_a, "t_jc");
  // A single record can be renamed too, and the change builds on the earlier one: "w", then "t_w",
  // then "t_w_t".
  set.welds[0].modify_name_with_kind(NameModifyKind::Suffix, "_t", false);
  EXPECT_EQ(set.welds[0].name, "t_w_t");
}

// Gives the inner spring as an array, where SPRING above uses keys, so both notations are read.
const char* LIMIT_FORCE = R"({"spring": [1, 2], "impedance": [0.9, 0.95, 0.001, 0.5, 2]})";

TEST(TendonRecords, RequiredKeysAndDefaults) {
  std::string complete = R"({"joints": [{"joint_name": "j", "weight": 2}], "limit_force": LF,
      "spring_length": "Automatic", "frictionloss": 0.1, "friction_damping": {"damping": 1, "impedance": 0}})";
  complete.replace(complete.find("LF"), 2, LIMIT_FORCE);
  const auto tendon = read<tendon::JointTendon>(complete);
  EXPECT_FALSE(tendon.name || tendon.limit || tendon.spring);
  ASSERT_EQ(tendon.joints.size(), 1u);
  EXPECT_EQ(tendon.joints[0].weight, 2.0f);
  EXPECT_TRUE(std::holds_alternative<tendon::Automatic>(tendon.spring_length));
  EXPECT_EQ(tendon.frictionloss, 0.1f);
  // Renames the key while keeping its value. The reader then complains about the missing
  // `frictionloss`, not about the extra `friction_loss`.
  std::string underscored = complete;
  underscored.replace(underscored.find("frictionloss"), 12, "friction_loss");
  // The first 28 characters are exactly the message without its position, so this check does not
  // depend on the length of the document.
  EXPECT_EQ(read_support::error_of<tendon::JointTendon>(underscored).substr(0, 28), "missing field `frictionloss`");
  std::string seven = R"([null, [], null, LF, null, "Automatic", 0])";
  seven.replace(seven.find("LF"), 2, LIMIT_FORCE);
  // Column 99 follows from the substitution: the 42-character template loses the 2 of LF and gains
  // the 59 of LIMIT_FORCE. Editing that constant shifts the number.
  EXPECT_EQ(read_support::error_of<tendon::JointTendon>(seven),
            "invalid length 7, expected struct JointTendon with 8 elements at line 1 column 99");
  expect_errors<tendon::JointTendon>({{R"({"joints": []})", "missing field `limit_force` at line 1 column 14"}});
  expect_errors<tendon::TendonSet>({{"{}", "missing field `joint_tendons` at line 1 column 2"}});
  expect_errors<tendon::JointTendonNode>({{R"({"joint_name": "j"})", "missing field `weight` at line 1 column 19"}});
  EXPECT_EQ(read<tendon::JointTendonNode>(R"(["j", 0.5])").weight, 0.5f);

  // As with the constraints, in-memory defaults are separate from required keys: `weight` defaults
  // to 1 here but must be present in a document.
  const tendon::JointTendon built;
  EXPECT_EQ(built.limit_force, force::ImpedanceSpring{});
  EXPECT_EQ(built.friction_damping, (force::ImpedanceDamping{100.0f, 0.0f}));
  EXPECT_TRUE(std::holds_alternative<tendon::Automatic>(built.spring_length));
  EXPECT_EQ(tendon::JointTendonNode{}.weight, 1.0f);
}

TEST(TendonRecords, SpringLengthForms) {
  // A variant without content can be written as a one-key object with null as well as the bare
  // string used in the tendon document above.
  EXPECT_TRUE(std::holds_alternative<tendon::Automatic>(read<tendon::SpringLengthType>(R"({"Automatic": null})")));
  EXPECT_EQ(std::get<tendon::Fixed>(read<tendon::SpringLengthType>(R"({"Fixed": 0.3})")).value, 0.3f);
  // The document key is `Range`, although the C++ alternative is called RestRange and wraps a
  // physics::Range.
  EXPECT_EQ(std::get<tendon::RestRange>(read<tendon::SpringLengthType>(R"({"Range": [0, 1]})")).value,
            (physics::Range{0, 1}));
  // A bare "Fixed" is a known name lacking its number, so it fails differently from an unknown
  // name. Its expected text carries no position.
  expect_errors<tendon::SpringLengthType>({
      {R"("Fixed")", "invalid type: unit variant, expected newtype variant"},
      {R"("Linear")", "unknown variant `Linear`, expected one of `Automatic`, `Fixed`, `Range` at line 1 column 8"},
  });
}

TEST(TendonRecords, RenameNamesAndJointPath) {
  tendon::TendonSet set;
  // This tendon has joints but no name and the next has a name but no joints, so each half of the
  // rename is checked separately.
  set.joint_tendons.push_back(with<tendon::JointTendon>([](auto& t) { t.joints = {{"a", 1}, {"b", 2}}; }));
  set.joint_tendons.push_back(with<tendon::JointTendon>([](auto& t) { t.name = "t"; }));
  set.modify_name_with_kind(NameModifyKind::Suffix, "_1", false);
  EXPECT_FALSE(set.joint_tendons[0].name);
  EXPECT_EQ(set.joint_tendons[0].joints[1].joint_name, "b_1");
  EXPECT_EQ(set.joint_tendons[1].name, "t_1");
}

}  // namespace
