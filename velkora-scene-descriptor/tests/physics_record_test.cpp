// Simulation options, inertia, ranges and force models: reading, merging, blending and
// the checked constructors.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "read_support.hpp"
#include "velkora_scene_descriptor/physics/inertia.hpp"
#include "velkora_scene_descriptor/physics/range.hpp"
#include "velkora_scene_descriptor/physics/simulate_option.hpp"

namespace {

using namespace velkora_scene_descriptor;
using namespace velkora_scene_descriptor::force;
using physics::ForceOverride;
using physics::SimulateOption;
using read_support::error_of;
using read_support::expect_errors;
using read_support::read;
using tarven_utils::merge::MergeMode;

/// The fourteen keys a present `simulate_option` map must give, each with one
/// non-default value so that a read shows it.
const std::string REQUIRED =
    R"("timestep": 0.002, "constraint_solver_iterations": 50, "constraint_solver_tolerance": 0.0001,
    "friction_model": 1, "solver_type": "Newton", "disable_constraints": true, "disable_contacts": true,
    "disable_actuators": true, "disable_frictionloss": true, "disable_equality": true, "disable_limit": true,
    "disable_damping": true, "disable_gravity": true, "safty_damping_clamp": false)";

// The first check tests presence, not value: each optional converts to bool, so an override set to
// 0 would still fail it. The helper is shared by the default-constructed record, the map form and
// the array form, so the three must agree on these eight fields.
void expect_reader_defaults(const SimulateOption& o) {
  EXPECT_FALSE(o.gravity || o.override_contact_force || o.override_friction || o.override_contact_margin);
  EXPECT_EQ(o.sdf_iterations, 10u);
  EXPECT_EQ(o.sdf_initpoints, 40u);
  EXPECT_EQ(o.coacd_strategy, coacd::CoACDConfig{});
  EXPECT_EQ(o.runtime_max_convex_hulls_per_mesh, 64u);
}

// These values come from the member initialisers, with no reader involved. Each of the fourteen
// fields checked before the helper call differs from the value REQUIRED gives it, for example
// timestep 0.01 here against 0.002 there.
TEST(SimulateOptionRecord, DefaultRecord) {
  const SimulateOption o;
  EXPECT_EQ(o.timestep, 0.01f);
  EXPECT_EQ(o.constraint_solver_iterations, 100u);
  EXPECT_EQ(o.constraint_solver_tolerance, 0.001f);
  EXPECT_EQ(o.friction_model, 2u);
  EXPECT_EQ(o.solver_type, physics::SolverType::PGS);
  EXPECT_FALSE(o.disable_constraints || o.disable_contacts || o.disable_actuators || o.disable_frictionloss ||
               o.disable_equality || o.disable_limit || o.disable_damping || o.disable_gravity);
  EXPECT_TRUE(o.safty_damping_clamp);
  expect_reader_defaults(o);
  const coacd::CoACDConfig c = o.coacd_strategy;
  // The comparisons are exact, so the literal's type matters: 0.1f widened to double is not equal
  // to 0.1.
  EXPECT_EQ(c.threshold, 0.1);
  EXPECT_EQ(c.max_convex_hull, 64);
  EXPECT_EQ(c.preprocess_mode, coacd::CoACDPreprocessMode::Auto);
  EXPECT_EQ(c.sample_resolution, 2000);
  EXPECT_EQ(c.max_ch_vertex, 256);
  EXPECT_EQ(c.extrude_margin, 0.01);
  EXPECT_EQ(c.apx_mode, coacd::CoACDApxMode::Ch);
}

// The eight keys left out are gravity, the three overrides, the two sdf counts, coacd_strategy and
// runtime_max_convex_hulls_per_mesh. The fourteen given ones must show their own values, so a
// reader that returned a default record would fail here.
TEST(SimulateOptionRecord, RequiredKeysAloneTakeTheReaderDefaults) {
  const auto o = read<SimulateOption>("{" + REQUIRED + "}");
  EXPECT_EQ(o.timestep, 0.002f);
  EXPECT_EQ(o.constraint_solver_iterations, 50u);
  EXPECT_EQ(o.solver_type, physics::SolverType::Newton);
  EXPECT_TRUE(o.disable_gravity);
  EXPECT_FALSE(o.safty_damping_clamp);
  expect_reader_defaults(o);
}

// An explicit null leaves an optional unset, just as a missing key does. Defaults are filled in
// key by key: sdf_iterations is given as 3 while its neighbour sdf_initpoints still falls back to
// 40. An empty Impedance map is valid because both of its parts are optional.
TEST(SimulateOptionRecord, OptionalAndDefaultedKeys) {
  const auto o = read<SimulateOption>("{" + REQUIRED + R"(, "gravity": [0, 0, -1], "override_friction": null,
      "override_contact_margin": 0.5, "override_contact_force": {"Impedance": {}}, "sdf_iterations": 3,
      "runtime_max_convex_hulls_per_mesh": 1})");
  EXPECT_EQ(o.gravity, (std::array<float, 3>{0, 0, -1}));
  EXPECT_FALSE(o.override_friction);
  EXPECT_EQ(o.override_contact_margin, 0.5f);
  EXPECT_EQ(o.override_contact_force, ForceOverride(physics::ImpedanceOverride{}));
  EXPECT_EQ(o.sdf_iterations, 3u);
  EXPECT_EQ(o.sdf_initpoints, 40u);
  EXPECT_EQ(o.runtime_max_convex_hulls_per_mesh, 1u);
}

TEST(SimulateOptionRecord, ArrayForm) {
  // The array form is positional, with gravity second, so an unset optional has to hold its place
  // with null. Only the last four of the 22 elements, the ones with reader defaults, may be left
  // off, which makes 18 the shortest valid length. A nineteenth element is therefore
  // sdf_iterations.
  const std::string eighteen =
      R"([0.01, null, 100, 0.001, 2, "PGS", false, false, false, false, false, false, false, false, true, null, null, null)";
  expect_reader_defaults(read<SimulateOption>(eighteen + "]"));
  EXPECT_EQ(read<SimulateOption>(eighteen + ", 7]").sdf_iterations, 7u);
  // Cutting at the last comma drops one trailing null and leaves 17 elements. That null stood for
  // an optional, which a map may omit but an array may not. Column 108 is the closing bracket, so
  // any change to the spacing of the text above moves it.
  const std::string seventeen = eighteen.substr(0, eighteen.rfind(','));
  EXPECT_EQ(error_of<SimulateOption>(seventeen + "]"),
            "invalid length 17, expected struct SimulateOption with 22 elements at line 1 column 108");
}

TEST(SimulateOptionRecord, Errors) {
  std::string without_limit_and_clamp = REQUIRED;
  // The counts 22 and 30 are the exact lengths of the searched texts, each including one comma, so
  // the remaining text is still valid JSON. With two keys gone, the error names disable_limit, the
  // earlier of them.
  without_limit_and_clamp.replace(without_limit_and_clamp.find(R"("disable_limit": true,)"), 22, "");
  without_limit_and_clamp.replace(without_limit_and_clamp.find(R"(, "safty_damping_clamp": false)"), 30, "");
  std::string safety = REQUIRED;
  // The record answers to the key safty_damping_clamp only. The key with the other spelling is
  // passed over rather than rejected, so the error reports a missing field and not an unknown one.
  safety.replace(safety.find("safty"), 5, "safety");
  EXPECT_EQ(error_of<SimulateOption>("{}"), "missing field `timestep` at line 1 column 2");
  EXPECT_EQ(error_of<SimulateOption>("{" + without_limit_and_clamp + "}").substr(0, 30),
            "missing field `disable_limit` ");
  EXPECT_EQ(error_of<SimulateOption>("{" + safety + "}").substr(0, 36), "missing field `safty_damping_clamp` ");
  std::string lower_case = REQUIRED;
  // Variant names are matched case-sensitively, so pgs is not taken for PGS.
  lower_case.replace(lower_case.find("Newton"), 6, "pgs");
  EXPECT_EQ(error_of<SimulateOption>("{" + lower_case + "}").substr(0, 65),
            "unknown variant `pgs`, expected one of `PGS`, `PGSIMPR`, `Newton`");
  // The map is left open here so that each case can add one more key after the fourteen required
  // ones; without those, a missing field error could hide the one under test.
  const std::string with = "{" + REQUIRED + ", ";
  struct Case {
    std::string tail;
    std::string message;
  };
  // Several tails close the variant map but not the record itself, for example the Hard case
  // without erp. The payload error is raised before the reader gets that far, so the open brace
  // never shows. A bare string such as "Hard" counts as a variant without payload, and the message
  // then says which kind of payload was expected.
  const Case cases[] = {
      {R"("override_contact_force": "Hard"})", "invalid type: unit variant, expected struct variant"},
      {R"("override_contact_force": "ForceSpring"})", "invalid type: unit variant, expected newtype variant"},
      {R"("override_contact_force": {"Hard": {"bounciness": 1}})", "missing field `erp`"},
      {R"("override_contact_force": {"Hard": {"erp": 0.2}})", "missing field `bounciness`"},
      {R"("override_contact_force": {"Hard": [1]})",
       "invalid length 1, expected struct variant ForceOverride::Hard with 2 elements"},
      {R"("override_contact_force": {"Impedance": [null]})",
       "invalid length 1, expected struct variant ForceOverride::Impedance with 2 elements"},
      {R"("override_contact_force": {"Soft": 1})",
       "unknown variant `Soft`, expected one of `Hard`, `ForceSpring`, `AccelerationSpring`, `Impedance`"},
      {R"("gravity": [0, -9.81]})", "invalid length 2, expected an array of length 3"},
      {R"("sdf_iterations": -1})", "invalid value: integer `-1`, expected usize"},
  };
  for (const auto& c : cases) {
    const std::string message = error_of<SimulateOption>(with + c.tail);
    // Only the text before the position is compared. If a message has no position, find returns
    // npos and substr keeps the whole message.
    EXPECT_EQ(message.substr(0, message.find(" at line ")), c.message) << c.tail;
  }
}

// A payload can be a map or a positional array: [1, 2] gives k = 1 and d = 2. An Impedance
// override that names only spring leaves its other part unset instead of filling in the defaults
// of Impedance.
TEST(SimulateOptionRecord, ForceOverrideVariants) {
  const std::string with = "{" + REQUIRED + R"(, "override_contact_force": )";
  EXPECT_EQ(read<SimulateOption>(with + R"({"Hard": {"bounciness": 0.5, "erp": 0.2}}})").override_contact_force,
            ForceOverride(Hard{0.5f, 0.2f}));
  EXPECT_EQ(read<SimulateOption>(with + R"({"AccelerationSpring": [1, 2]}})").override_contact_force,
            ForceOverride(AccelerationSpring{{1, 2}}));
  EXPECT_EQ(read<SimulateOption>(with + R"({"Impedance": {"spring": {"k": 3, "d": 4}}}})").override_contact_force,
            ForceOverride(physics::ImpedanceOverride{StiffnessDamping{3, 4}, std::nullopt}));
}

// A plain field has no unset state, so it always counts as existing: sdf_iterations stays 10 even
// though self never changed it and other holds 99. Gravity is unset in self and is taken; the
// contact margin is set in both and stays 0.1.
TEST(SimulateOptionMerge, KeepExistingTakesOnlyUnsetOptionalFields) {
  SimulateOption self;
  self.timestep = 0.002f;
  self.override_contact_margin = 0.1f;
  SimulateOption other;
  other.gravity = {0, 0, -1};
  other.override_contact_margin = 0.7f;
  other.sdf_iterations = 99;
  ASSERT_TRUE(physics::merge(self, other, MergeMode::KeepExisting));
  EXPECT_EQ(self.timestep, 0.002f);
  EXPECT_EQ(self.gravity, (std::array<float, 3>{0, 0, -1}));
  EXPECT_EQ(self.override_contact_margin, 0.1f);
  EXPECT_EQ(self.sdf_iterations, 10u);
}

// A plain field is replaced even when other never touched it, so timestep falls from 0.002 back to
// the default 0.01. An unset optional in other does not clear the one in self, which is why the
// contact margin survives.
TEST(SimulateOptionMerge, OverwriteTakesPlainFieldsAndSetOptionals) {
  SimulateOption self;
  self.timestep = 0.002f;
  self.override_contact_margin = 0.1f;
  self.override_friction = {1, 1, 1};
  SimulateOption other;
  other.coacd_strategy.seed = 7;
  other.override_friction = {2, 2, 2};
  ASSERT_TRUE(physics::merge(self, other, MergeMode::Overwrite));
  EXPECT_EQ(self.timestep, 0.01f);
  EXPECT_EQ(self.coacd_strategy.seed, 7u);
  EXPECT_EQ(self.override_contact_margin, 0.1f);
  EXPECT_EQ(self.override_friction, (std::array<float, 3>{2, 2, 2}));
}

// Since timestep is a plain field and always present on both sides, it conflicts even when a
// record is merged with itself and the values are equal. The failure must leave self untouched:
// gravity, which only other sets, is not copied before the error is returned.
TEST(SimulateOptionMerge, NoConflictAlwaysFailsUnchanged) {
  SimulateOption self;
  self.timestep = 0.5f;
  SimulateOption other;
  other.gravity = {0, 0, 1};
  EXPECT_EQ(read_support::message_of(physics::merge(self, other, MergeMode::NoConflict)),
            "Conflict found during merge_no_conflict for field timestep");
  EXPECT_EQ(read_support::message_of(physics::merge(self, self, MergeMode::NoConflict)),
            "Conflict found during merge_no_conflict for field timestep");
  EXPECT_EQ(self.timestep, 0.5f);
  EXPECT_FALSE(self.gravity);
}

// Reading does not adjust the values: a mass of 0 counts as present, and the quaternion of length
// 2 is not normalised. Eigen's coeffs() returns x, y, z, w, the same order as in the document.
TEST(InertiaRecord, OptionalPartsTakenAsRead) {
  const auto empty = read<physics::Inertia>("{}");
  EXPECT_FALSE(empty.pos || empty.orientation || empty.mass || empty.diag_inertia);
  const auto nulls = read<physics::Inertia>("[null, null, null, null]");
  EXPECT_FALSE(nulls.pos || nulls.orientation || nulls.mass || nulls.diag_inertia);
  EXPECT_EQ(read<physics::Inertia>(R"({"mass": 0})").mass, 0.0f);
  EXPECT_EQ(read<physics::Inertia>(R"({"orientation": [0, 0, 0, 2]})").orientation->coeffs(),
            Eigen::Vector4f(0, 0, 0, 2));
  // Too many elements are also reported with length 3, so pos with four values gets the same text
  // as orientation with three. Both positions point at the closing bracket of the inner array.
  expect_errors<physics::Inertia>({
      {"[null, null, null]", "invalid length 3, expected struct Inertia with 4 elements at line 1 column 18"},
      {R"({"orientation": [0, 0, 1]})", "invalid length 3, expected a matrix array at line 1 column 25"},
      {R"({"pos": [0, 0, 1, 1]})", "invalid length 3, expected a matrix array at line 1 column 20"},
  });
}

// The order of the bounds is a rule of checked() alone; a document may hold lower 2 and upper 1
// and is read as it stands.
TEST(RangeRecord, ReadUncheckedConstructedChecked) {
  EXPECT_EQ(read<physics::Range>(R"({"lower": 2, "upper": 1})"), (physics::Range{2, 1}));
  expect_errors<physics::Range>({{R"({"lower": 1})", "missing field `upper` at line 1 column 12"},
                                 {"[1]", "invalid length 1, expected struct Range with 2 elements at line 1 column 3"}});
  const physics::Range unbounded;
  EXPECT_EQ(unbounded.lower, -std::numeric_limits<float>::infinity());
  EXPECT_EQ(unbounded.upper, std::numeric_limits<float>::infinity());
  EXPECT_EQ(physics::Range::checked(1, 1).value(), (physics::Range{1, 1}));
  const std::string message = "Range lower bound must be less than or equal to upper bound";
  // Equal bounds pass. Every ordered comparison with NaN is false, so the check has to require
  // lower <= upper; a test that only rejected lower > upper would let NaN through.
  EXPECT_EQ(physics::Range::checked(2, 1).error(), message);
  EXPECT_EQ(physics::Range::checked(std::nanf(""), 1).error(), message);
  EXPECT_EQ(physics::Range::checked(0, std::nanf("")).error(), message);
}

// The in-memory defaults of these records do not stand in for missing keys: a document without
// impedance fails although Impedance has default values.
TEST(ForceRecords, EveryFieldIsRequired) {
  EXPECT_EQ(read<ImpedanceSpring>(R"({"spring": [1, 2], "impedance": [0.1, 0.2, 0.3, 0.4, 5]})"),
            (ImpedanceSpring{{1, 2}, {0.1f, 0.2f, 0.3f, 0.4f, 5.0f}}));
  EXPECT_EQ(read<SpringDamper>(R"({"coeff": {"FrequencyDampingRatio": {"w": 3, "z": 0.5}}, "target_pos": 1})").coeff,
            SpringDampCoeff(CoeffFrequencyDampingRatio{{3, 0.5f}}));
  // The position tells which level failed: column 28 is the outer closing brace, column 19 the one
  // that ends the spring map.
  expect_errors<ImpedanceSpring>({
      {R"({"spring": {"k": 1, "d": 2}})", "missing field `impedance` at line 1 column 28"},
      {R"({"spring": {"k": 1}, "impedance": [1, 1, 1, 1, 1]})", "missing field `d` at line 1 column 19"},
  });
  expect_errors<Impedance>({{"[1, 2]", "invalid length 2, expected struct Impedance with 5 elements at line 1 column 6"}});
  expect_errors<SpringDamper>({
      {R"({"coeff": {"Stiffness": {}}, "target_pos": 0})",
       "unknown variant `Stiffness`, expected `StiffnessDamping` or `FrequencyDampingRatio` at line 1 column 22"},
      {R"({"coeff": "StiffnessDamping", "target_pos": 0})",
       "invalid type: unit variant, expected newtype variant at line 1 column 29"},
  });
  expect_errors<ConstraintForceModel>({
      // At the root no enclosing bracket gives the payload error a position.
      {R"("ForceSpring")", "invalid type: unit variant, expected newtype variant"},
      {R"({"Hard": {"bounciness": 1}})", "missing field `erp` at line 1 column 26"},
      {"null", "expected value at line 1 column 1"},
  });
  EXPECT_EQ(read<ConstraintForceModel>(R"({"Impedance": {"spring": {"k": 1, "d": 2},
      "impedance": {"d0": 0.1, "dmax": 0.2, "width": 0.3, "middle": 0.4, "power": 5}}})"),
            ConstraintForceModel(ImpedanceModel{{{1, 2}, {0.1f, 0.2f, 0.3f, 0.4f, 5.0f}}}));
}

// These defaults apply only to records built in code. The default SpringDamper holds the frequency
// and damping ratio form, not the stiffness form.
TEST(ForceRecords, DefaultsOfRecordsBuiltInMemory) {
  EXPECT_EQ(Impedance{}, (Impedance{0.9f, 0.95f, 0.001f, 0.5f, 2.0f}));
  EXPECT_EQ(StiffnessDamping{}, (StiffnessDamping{2500.0f, 100.0f}));
  EXPECT_EQ(FrequencyDampingRatio{}, (FrequencyDampingRatio{50.0f, 1.0f}));
  EXPECT_EQ(ImpedanceDamping{}, (ImpedanceDamping{100.0f, 0.0f}));
  const SpringDamper spring;
  EXPECT_EQ(spring.coeff, SpringDampCoeff(CoeffFrequencyDampingRatio{{50.0f, 1.0f}}));
  EXPECT_EQ(spring.target_pos, 0.0f);
}

TEST(ImpedanceFromArray, ChecksInOrder) {
  struct Case {
    std::array<float, 5> solimp;
    const char* message;  // null: accepted
  };
  const float nan = std::nanf("");
  // Two rows break two rules at once to fix the order: power is reported before width, and d0
  // before dmax. Middle excludes both 0 and 1, while d0 = 0 and dmax = 1 are accepted. No rule
  // relates d0 to dmax, so 0.9 with 0.2 passes. NaN fails because its comparisons are false.
  const Case cases[] = {
      {{0.9f, 0.95f, 0.001f, 0.5f, 2.0f}, nullptr},
      {{0.9f, 0.95f, 0.0f, 0.5f, 0.5f}, "assertion failed: slf.power >= 1.0"},
      {{0.9f, 0.95f, 0.0f, 0.5f, 2.0f}, "assertion failed: slf.width > 0.0"},
      {{0.9f, 0.95f, 0.001f, 0.0f, 2.0f}, "assertion failed: slf.middle > 0.0 && slf.middle < 1.0"},
      {{0.9f, 0.95f, 0.001f, 1.0f, 2.0f}, "assertion failed: slf.middle > 0.0 && slf.middle < 1.0"},
      {{-0.1f, 1.5f, 0.001f, 0.5f, 2.0f}, "assertion failed: slf.d0 >= 0.0"},
      {{0.9f, 1.5f, 0.001f, 0.5f, 2.0f}, "assertion failed: slf.dmax <= 1.0"},
      {{0.0f, 1.0f, 0.001f, 0.5f, 2.0f}, nullptr},
      {{0.9f, 0.2f, 0.001f, 0.5f, 2.0f}, nullptr},
      {{0.9f, 0.95f, 0.001f, 0.5f, nan}, "assertion failed: slf.power >= 1.0"},
      {{nan, 0.95f, 0.001f, 0.5f, 2.0f}, "assertion failed: slf.d0 >= 0.0"},
  };
  for (const auto& c : cases) {
    const auto impedance = Impedance::try_from(c.solimp);
    if (c.message) {
      EXPECT_EQ(impedance.error(), c.message);
    } else {
      // ASSERT leaves the test on failure, so the dereferences below are reached only with a value
      // present.
      ASSERT_TRUE(impedance) << impedance.error();
      EXPECT_EQ(impedance->d0, c.solimp[0]);
      EXPECT_EQ(impedance->power, c.solimp[4]);
    }
  }
  EXPECT_EQ(Impedance::try_from({0.9f, 0.95f, 0.001f, 0.5f, 2.0f}).value(), Impedance{});
}

TEST(ConstraintForceModelCombine, SameVariantBlendsDifferentVariantsKeepThePriorOne) {
  const ConstraintForceModel hard_a = Hard{0.25f, 1.0f};
  const ConstraintForceModel hard_b = Hard{0.75f, 3.0f};
  // Halfway between the two, bounciness is 0.25 + 0.5 · 0.5 = 0.5 and erp is 1 + 2 · 0.5 = 2.
  EXPECT_EQ(hard_a.combine(hard_b, 0.5f), ConstraintForceModel(Hard{0.5f, 2.0f}));
  const ConstraintForceModel force = ForceSpring{{1, 2}};
  const ConstraintForceModel acceleration = AccelerationSpring{{3, 4}};
  // With different variants the weight is ignored and the result does not depend on which side
  // calls: the force spring wins over the acceleration spring both ways, and Hard wins over the
  // impedance model.
  EXPECT_EQ(acceleration.combine(force, 0.3f), force);
  EXPECT_EQ(force.combine(acceleration, 0.3f), force);
  const ConstraintForceModel soft_a = ImpedanceModel{{{2500, 100}, {0.9f, 0.95f, 0.001f, 0.5f, 2.0f}}};
  const ConstraintForceModel soft_b = ImpedanceModel{{{1, 3}, {0.1f, 0.3f, 0.7f, 0.2f, 6.0f}}};
  EXPECT_EQ(soft_a.combine(hard_a, 0.5f), hard_a);
  EXPECT_EQ(soft_a.combine(soft_b, 0.0f), soft_a);
  // s + (o − s)·x with one rounding per operation.
  const float x = 1.0f / 3.0f;
  const auto blended = std::get<ImpedanceModel>(soft_a.combine(soft_b, x)).value;
  // One third is not exact in float, so rounding shows in the last bits. An equivalent formula
  // such as s·(1 − x) + o·x, or a fused multiply-add, can give a slightly different result and
  // fail the exact comparison.
  const float k_step = (1.0f - 2500.0f) * x;
  EXPECT_EQ(blended.spring.k, 2500.0f + k_step);
  const float width_step = (0.7f - 0.001f) * x;
  EXPECT_EQ(blended.impedance.width, 0.001f + width_step);
  // The weight is not clamped to 1: with 2 the damping runs past the other model's 3, to 100 − 97
  // · 2 = −94.
  EXPECT_EQ(std::get<ImpedanceModel>(soft_a.combine(soft_b, 2.0f)).value.spring.d, 100.0f + (3.0f - 100.0f) * 2.0f);
}

}  // namespace
