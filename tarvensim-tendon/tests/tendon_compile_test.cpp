// Compiling scene tendons into low-level records, the step work they register
// and the scenes the compile refuses.

#include <cmath>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "tarvensim_core/pipeline/constraints/plugin/constraint_plugin.hpp"
#include "tarvensim_core/pipeline/explicit_force/explicit_force_plugin_set.hpp"
#include "tarvensim_core/pipeline/implicit_damping_force/implicit_damping_force_plugin.hpp"
#include "tarvensim_tendon/low/data/tendon_data.hpp"
#include "tarvensim_tendon/low/model/tendon_model.hpp"
#include "tarvensim_tendon/model/apparent_tendon_model.hpp"
#include "tendon_world.hpp"

namespace {

using namespace tendon_world;
using tarvensim_core::model::constraint::ConstraintForceModel;
using tarvensim_tendon::low::model::TendonModel;
using vsd::multibody::joint::JointType;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

/// Sliders "a" (dof 0) and "b" (dof 1), hinge "h" (dof 2) and ball "ball"
/// (positions 3…6, velocities 3…5), each its own fixed-base body.
vsd::World joints_world(std::vector<JointTendon> tendons) {
  // Body order fixes the dof numbers that the expected records below spell out, so a new body
  // belongs at the end. The ball is there to be refused as a tendon joint.
  return world_of({slider("a"), slider("b", Eigen::Vector3f::UnitY()),
                   jointed_body("h", JointType::Revolute, Eigen::Vector3f::UnitZ(), {1, 0, 0}),
                   jointed_body("ball", JointType::Ball, Eigen::Vector3f::Zero(), {2, 0, 0})},
                  std::move(tendons));
}

// The fixed 0.5 and the default power of 2 show up again in the expected record of the damped
// limit case. Power is a parameter so that one refused scene can pass a value below 1.
vsd::force::ImpedanceSpring impedance_spring(float k, float d, float d0, float dmax, float width, float power = 2.0f) {
  vsd::force::ImpedanceSpring force;
  force.spring = {k, d};
  force.impedance = {d0, dmax, width, 0.5f, power};
  return force;
}

// Takes the tendon by value, as do the helpers below, so one base tendon can serve many cases
// without being changed.
JointTendon with_spring(JointTendon t, float k, float d, vsd::tendon::SpringLengthType length) {
  t.spring = vsd::force::StiffnessDamping{k, d};
  t.spring_length = length;
  return t;
}

JointTendon with_limit(JointTendon t, float lower, float upper, vsd::force::ImpedanceSpring force) {
  t.limit = vsd::physics::Range{lower, upper};
  t.limit_force = force;
  return t;
}

JointTendon with_friction(JointTendon t, float frictionloss, float damping, float impedance) {
  t.frictionloss = frictionloss;
  t.friction_damping = {damping, impedance};
  return t;
}

// Returns a reference into the model's store, so the model has to outlive it.
const TendonModel& tendons_of(const tarvensim_core::model::Model& model) { return model.store().get<TendonModel>(); }

TEST(TendonCompile, NodesOfOneJointMergeAndSortByVelocityIndex) {
  // Joint "b" is listed twice, and its weights add up to 2.0 + 0.5 = 2.5. The input order h, b, a,
  // b comes out as dofs 0, 1, 2.
  const auto model = compile(joints_world({tendon({{"h", 0.5f}, {"b", 2.0f}, {"a", 1.0f}, {"b", 0.5f}})}));
  ASSERT_TRUE(model) << model.error().message();
  const std::vector<tarvensim_tendon::low::model::DofTendonNode> expected{{0, 0, 1.0f}, {1, 1, 2.5f}, {2, 2, 0.5f}};
  ASSERT_EQ(tendons_of(*model).dof_tendons.size(), 1u);
  EXPECT_EQ(tendons_of(*model).dof_tendons[0].nodes, expected);
}

struct RecordCase {
  std::string label;
  JointTendon tendon;
  // Left empty by the cases and not compared by the test that uses them; the merge test above
  // covers the nodes.
  TendonModel expected;  // every list but `dof_tendons`
};

std::vector<RecordCase> record_cases() {
  const JointTendon base = tendon({{"a", 1.0f}});
  std::vector<RecordCase> cases;
  // `fill` starts from a default model, so any list it leaves alone is expected to be empty. Each
  // case thus also checks that no extra record appears.
  auto add = [&](std::string label, JointTendon t, auto fill) {
    TendonModel expected;
    fill(expected);
    cases.push_back({std::move(label), std::move(t), std::move(expected)});
  };
  // Zero damping leaves the damper list empty, and the rest length is 0 whatever the joints'
  // positions.
  add("automatic spring pulls to 0", with_spring(base, 10, 0, vsd::tendon::Automatic{}), [](TendonModel& m) {
    m.tendon_springs = {{0, 0.0f, 10.0f}};
  });
  // One scene spring splits in two: the stiffness becomes an explicit spring and the damping an
  // implicit damper.
  add("fixed spring with damping", with_spring(base, 10, 2, vsd::tendon::Fixed{0.3f}), [](TendonModel& m) {
    m.tendon_springs = {{0, 0.3f, 10.0f}};
    m.tendon_dampers = {{0, 2.0f}};
  });
  // With zero stiffness no spring record is made, so the rest length of 0.3 appears nowhere.
  add("damping only", with_spring(base, 0, 2, vsd::tendon::Fixed{0.3f}), [](TendonModel& m) {
    m.tendon_dampers = {{0, 2.0f}};
  });
  // Positive damping on a rest range moves the whole force, stiffness 10 and damping 2, into a
  // limit row. No separate damper is expected, as that would count the damping twice.
  add("damped dead band is a spring row", with_spring(base, 10, 2, vsd::tendon::RestRange{{-0.1f, 0.2f}}),
      [](TendonModel& m) {
        m.tendon_limits = {{ConstraintForceModel::force_spring(10, 2), 0, -0.1f, 0.2f}};
      });
  // Zero, negative and NaN damping all fail a `d > 0` test and are expected to give the same
  // explicit dead-band spring, with no damper.
  for (const float d : {0.0f, -1.0f, kNaN}) {
    add("undamped dead band is explicit, d = " + std::to_string(d),
        with_spring(base, 10, d, vsd::tendon::RestRange{{-0.1f, 0.2f}}), [](TendonModel& m) {
          m.tendon_limit_springs = {{0, -0.1f, 0.2f, 10.0f}};
        });
  }
  // Both ends are 0.2, so there is no band left in which the force vanishes, and the range becomes
  // a spring with target 0.2.
  add("narrow rest range is a plain spring", with_spring(base, 10, 0, vsd::tendon::RestRange{{0.2f, 0.2f}}),
      [](TendonModel& m) {
        m.tendon_springs = {{0, 0.2f, 10.0f}};
      });
  // Damping, d0 and dmax are all 0 here, which leaves only the stiffness of 50 to carry over; the
  // width of 0.01 has no place in the record.
  add("degenerate limit is an explicit spring", with_limit(base, -0.2f, 0.3f, impedance_spring(50, 0, 0, 0, 0.01f)),
      [](TendonModel& m) {
        m.tendon_limit_springs = {{0, -0.2f, 0.3f, 50.0f}};
      });
  // Differs from the case above only in its damping of 5, which is enough to turn the explicit
  // spring into a solver row.
  add("damped limit is a row", with_limit(base, -0.2f, 0.3f, impedance_spring(50, 5, 0, 0, 0.01f)), [](TendonModel& m) {
    m.tendon_limits = {{ConstraintForceModel::impedance(50, 5, 0, 0, 0.01f, 0.5f, 2.0f), 0, -0.2f, 0.3f}};
  });
  // The record holds damping, impedance and then friction loss, while the helper takes the
  // friction loss first. The three values differ so that a swap would fail.
  add("friction loss", with_friction(base, 2.0f, 3.0f, 0.5f), [](TendonModel& m) {
    m.tendon_frictionloss_constraints = {{0, 3.0f, 0.5f, 2.0f}};
  });
  return cases;
}

TEST(TendonCompile, SpringsLimitsAndFrictionBecomeTheirRecords) {
  for (const RecordCase& c : record_cases()) {
    SCOPED_TRACE(c.label);
    const auto model = compile(joints_world({c.tendon}));
    ASSERT_TRUE(model) << model.error().message();
    const TendonModel& m = tendons_of(*model);
    // The lists are compared one by one, so a failure names the list that differs, and the trace
    // label names the case.
    EXPECT_EQ(m.tendon_limits, c.expected.tendon_limits);
    EXPECT_EQ(m.tendon_frictionloss_constraints, c.expected.tendon_frictionloss_constraints);
    EXPECT_EQ(m.tendon_springs, c.expected.tendon_springs);
    EXPECT_EQ(m.tendon_dampers, c.expected.tendon_dampers);
    EXPECT_EQ(m.tendon_limit_springs, c.expected.tendon_limit_springs);
  }
}

TEST(TendonCompile, NamesAndPerWorldRecords) {
  // The limited tendon is unnamed and sits between two named ones, to show that a missing name
  // still uses up an index.
  const JointTendon limited = with_limit(tendon({{"a", 1.0f}}), -1, 1, impedance_spring(50, 5, 0.9f, 0.95f, 0.01f));
  const auto model = compile(joints_world({tendon({{"a", 1.0f}}, "first"), limited, tendon({{"b", 1.0f}}, "third")}));
  ASSERT_TRUE(model) << model.error().message();
  const auto& names = model->store().get<tarvensim_tendon::model::ApparentTendonModel>();
  const std::vector<tarvensim_tendon::model::ApparentTendon> expected{{"first", 0}, {std::nullopt, 1}, {"third", 2}};
  EXPECT_EQ(names.tendons, expected);
  // Only named tendons enter the map, yet "third" keeps index 2, its position among all tendons.
  EXPECT_EQ(names.name_to_index, (std::map<std::string, std::uint64_t>{{"first", 0}, {"third", 2}}));

  const auto state = tarvensim_hl::model::make_data(*model);
  const auto& kinematics = tarvensim_core::query::query<const tarvensim_tendon::low::data::TendonKinematics&>(state);
  // A fresh world holds zeros, since no step has computed the kinematics yet.
  EXPECT_EQ(kinematics.lengths, std::vector<float>(3, 0.0f));
  EXPECT_EQ(kinematics.velocities, std::vector<float>(3, 0.0f));
  const auto& rows = tarvensim_core::query::query<const tarvensim_tendon::low::data::TendonConstraintData&>(state);
  // One tendon of the three has a limit, so there is one limit slot, whereas friction slots follow
  // the tendon count even though no tendon here has friction.
  EXPECT_EQ(rows.limit_rows.size(), 1u);
  EXPECT_EQ(rows.frictionloss_rows.size(), 3u);
}

/// The step work a model registers beyond the defaults: explicit-force,
/// constraint and damping plug-in counts.
std::array<std::size_t, 3> plugin_counts(const tarvensim_core::model::Model& model) {
  namespace core = tarvensim_core::pipeline;
  return {model.store().get<core::explicit_force::ExplicitForcePluginSet>().plugins.size(),
          model.store().get<core::constraints::plugin::ConstraintPluginSet>().plugins.size(),
          model.store().get<core::implicit_damping_force::ImplicitDampingForcePluginSet>().plugins.size()};
}

TEST(TendonCompile, PlugInsOnlyWithTendons) {
  const auto without = compile(joints_world({}));
  // The tendon has no spring, limit or friction, so its mere presence must be what registers the
  // plug-ins.
  const auto with = compile(joints_world({tendon({{"a", 1.0f}})}));
  ASSERT_TRUE(without && with);
  EXPECT_TRUE(tendons_of(*without).dof_tendons.empty());
  EXPECT_TRUE(without->store().get<tarvensim_tendon::model::ApparentTendonModel>().tendons.empty());
  // Counting against a model without tendons keeps the test independent of how many plug-ins are
  // there by default.
  const auto base = plugin_counts(*without);
  EXPECT_EQ(plugin_counts(*with), (std::array<std::size_t, 3>{base[0] + 1, base[1] + 1, base[2] + 1}));
  const auto& constraints =
      with->store().get<tarvensim_core::pipeline::constraints::plugin::ConstraintPluginSet>().plugins;
  // Expects the tendon plug-in at the end of the list; the next test also takes it from there.
  EXPECT_EQ(constraints.back()->name(), "tendon");
}

TEST(TendonCompile, ConstraintPlugInIsInactiveOnlyWithLimitsAndFrictionOff) {
  auto model = compile(joints_world({tendon({{"a", 1.0f}})}));
  ASSERT_TRUE(model);
  // The options are edited in the compiled model's own store. is_active reads them on each call,
  // so no recompile is needed between the combinations.
  auto& options = tarvensim_core::query::query<tarvensim_core::model::options::Options&>(model->store_mut());
  const auto& plugin =
      *model->store().get<tarvensim_core::pipeline::constraints::plugin::ConstraintPluginSet>().plugins.back();
  // Covers all four combinations; only the last, with both switches on, leaves the plug-in nothing
  // to build.
  for (const auto& [limit, friction, active] : {std::tuple{false, false, true}, std::tuple{true, false, true},
                                                std::tuple{false, true, true}, std::tuple{true, true, false}}) {
    options.disable_limit = limit;
    options.disable_frictionloss = friction;
    EXPECT_EQ(plugin.is_active(*model), active) << limit << friction;
  }
}

struct ErrorCase {
  std::string label;
  JointTendon tendon;
  std::string message;
};

TEST(TendonCompile, RefusedScenesNameTheirFault) {
  const JointTendon a = tendon({{"a", 1.0f}});
  // A valid force, so that a refused case using it fails because of its bounds or its nodes.
  const auto limit_force = impedance_spring(50, 5, 0.9f, 0.95f, 0.01f);
  // Messages quote a tendon's name if it has one and give its number, such as #0, otherwise.
  // Weights 1 and -1 on the same joint merge to 0, and weights of 1e-4 are too small as well, so
  // neither tendon can carry a limit row and the compile fails.
  const std::vector<ErrorCase> cases{
      {"unknown joint", tendon({{"a", 1.0f}, {"nope", 1.0f}}), "Joint name 'nope' not found in the model"},
      {"ball joint", tendon({{"ball", 1.0f}}), "only 1-dof joint is supported in joint tendon"},
      {"NaN rest length", with_spring(a, 10, 1, vsd::tendon::Fixed{kNaN}),
       "Range lower bound must be less than or equal to upper bound: [NaN, NaN]"},
      {"reversed rest range", with_spring(a, 10, 1, vsd::tendon::RestRange{{0.5f, 0.1f}}),
       "Range lower bound must be less than or equal to upper bound: [0.5, 0.1]"},
      {"NaN limit bound", with_limit(a, kNaN, 1, limit_force),
       "Range lower bound must be less than or equal to upper bound: [NaN, 1.0]"},
      {"infinite weight", tendon({{"a", kInf}}, "w"), "Invalid weight of tendon \"w\": joint 'a' has weight inf"},
      {"infinite friction loss", with_friction(a, kInf, 0, 0),
       "Invalid friction loss of tendon #0: frictionloss must be finite, got inf"},
      {"NaN friction impedance", with_friction(a, 1, 1, kNaN),
       "Invalid friction loss of tendon #0: impedance must be finite, got NaN"},
      {"infinite spring stiffness", with_spring(a, kInf, 0, vsd::tendon::Fixed{0.1f}),
       "Invalid force model of tendon #0: stiffness must be finite, got inf"},
      {"infinite spring damping", with_spring(a, 10, kInf, vsd::tendon::Fixed{0.1f}),
       "Invalid force model of tendon #0: damping must be finite, got inf"},
      {"NaN stiffness of a degenerate limit", with_limit(a, -1, 1, impedance_spring(kNaN, 0, 0, 0, 0.01f)),
       "Invalid force model of tendon #0: stiffness must be finite, got NaN"},
      {"limit over cancelling weights", with_limit(tendon({{"a", 1.0f}, {"a", -1.0f}}, "t"), -1, 1, limit_force),
       "Failed to push tendon limit constraint: tendon \"t\""},
      {"dead band over tiny weights",
       with_spring(tendon({{"a", 1e-4f}, {"b", -1e-4f}}), 10, 1, vsd::tendon::RestRange{{-1, 1}}),
       "Failed to push tendon limit constraint: tendon #0"},
      {"friction without nodes", with_friction(tendon({}), 1, 0, 0),
       "Failed to push tendon frictionloss constraint: tendon #0"},
      {"impedance power below 1", with_limit(a, -1, 1, impedance_spring(50, 5, 0.5f, 0.9f, 0.01f, 0.5f)),
       "Invalid force model of tendon #0: impedance power must be at least 1, got 0.5"},
      {"impedance dmax not above 0", with_limit(a, -1, 1, impedance_spring(50, 5, 0.5f, -0.2f, 0.01f)),
       "Invalid force model of tendon #0: impedance dmax must be above 0, got -0.2"},
      {"infinite dead-band stiffness", with_spring(a, kInf, 1, vsd::tendon::RestRange{{-1, 1}}),
       "Invalid force model of tendon #0: stiffness must be finite, got inf"},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.label);
    const auto model = compile(joints_world({c.tendon}));
    // A fatal assertion, because error() on the next line is meaningful only for a failed compile.
    // It ends the test, so later cases do not run after an unexpected success.
    ASSERT_FALSE(model);
    EXPECT_EQ(model.error().message(), c.message);
  }
}

// The weight of 1e-5 is below the 1e-4 that is refused for a damped dead band, and the second
// tendon has no nodes at all. Both pass because an undamped spring or limit is applied as an
// explicit force.
TEST(TendonCompile, InsignificantNodesAreAcceptedWithoutRows) {
  // Without a limit or friction loss no row is ever pushed: tiny weights compile.
  const auto model = compile(joints_world({with_spring(tendon({{"a", 1e-5f}}), 10, 0, vsd::tendon::Fixed{0.1f}),
                                           with_limit(tendon({}), -1, 1, impedance_spring(50, 0, 0, 0, 0.01f))}));
  ASSERT_TRUE(model) << model.error().message();
  // The one record comes from the second tendon; the first has a fixed rest length and so becomes
  // a plain spring.
  EXPECT_EQ(tendons_of(*model).tendon_limit_springs.size(), 1u);
}

}  // namespace
