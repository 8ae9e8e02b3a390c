/*
 * Exercises the plugin build order, its failure paths, the texts of compile errors and the
 * delivery of progress events. Small steps that write a number to a shared log stand in for real
 * plugins, so a test can compare which builds ran and in what order. The step type names are
 * registered because the expected messages contain them.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tarven_testing/fault_message.hpp"
#include "tarvensim_hl/vsd2model/plugin_set.hpp"
#include "tarvensim_hl/vsd2model/progress.hpp"

namespace test_steps {

using namespace tarvensim_hl::vsd2model;

/// Records its name into a shared log when built; fails when told to.
template <int N>
class Step final : public PluginBase<Step<N>> {
public:
  Step(std::vector<int>* log, std::vector<PluginDependency> deps = {}, bool fails = false)
      : log_(log), deps_(std::move(deps)), fails_(fails) {}
  std::vector<PluginDependency> deps() const override { return deps_; }
  BuildResult build(BuildContext&) override {
    // Logged before the failure is returned, so a failing step still shows up as having run.
    log_->push_back(N);
    if (fails_) return std::unexpected(CompileError(InvalidScene{"step failed"}));
    return {};
  }

private:
  // Not owned: the log must outlive the set and the build, and steps of one test point to the same
  // vector.
  std::vector<int>* log_;
  std::vector<PluginDependency> deps_;
  bool fails_;
};

}  // namespace test_steps

TARVEN_TYPE_NAME(test_steps::Step<0>, "test_steps::A");
TARVEN_TYPE_NAME(test_steps::Step<1>, "test_steps::B");
TARVEN_TYPE_NAME(test_steps::Step<2>, "test_steps::C");

namespace {

using namespace tarvensim_hl::vsd2model;
using A = test_steps::Step<0>;
using B = test_steps::Step<1>;
using C = test_steps::Step<2>;

// Holds what a BuildContext is made from. Members are initialised in declaration order, so
// `context` has to stay last.
struct Harness {
  tarvensim_core::model::Model model;
  tarvensim_hl::pipeline::PipelineBuilder pipeline;
  velkora_scene_descriptor::World world;
  BuildContext context{model, pipeline, world};
};

TEST(BuildPlugins, EmptySetSucceedsAtOnce) {
  Harness h;
  EXPECT_TRUE(build_plugins(PluginSet{}, h.context).has_value());
  // With no step to run, the model must stay untouched.
  EXPECT_TRUE(h.model.store().is_empty());
}

TEST(BuildPlugins, BuildsEachStepOnceAfterItsDependencies) {
  Harness h;
  std::vector<int> log;
  PluginSet set;
  // Added in reverse of the expected order, so the result has to come from the dependencies and
  // not from the order of insertion. Comparing the whole log also shows that no step ran twice.
  set.add_plugin(C(&log, {dependency_on<B>()}));
  set.add_plugin(B(&log, {dependency_on<A>()}));
  set.add_plugin(A(&log));
  ASSERT_TRUE(build_plugins(std::move(set), h.context).has_value());
  EXPECT_EQ(log, (std::vector<int>{0, 1, 2}));
}

// A depends on B in each case, while the table varies whether B is registered, optional, dependent
// on A or failing. `built` is the expected log, and an empty `error` means success.
TEST(BuildPlugins, DependencyFailures) {
  struct Case {
    const char* label;
    bool register_b;
    bool b_optional;
    bool b_depends_on_a;
    bool b_fails;
    std::vector<int> built;
    std::string error;
  };
  // In the cycle case A is taken first, then B, whose dependency on A finds it neither in the set
  // nor built, so A is named and nothing is logged. In the last case B logs 1 and fails, which
  // keeps A from building.
  const std::vector<Case> cases = {
      {"missing", false, false, false, false, {}, "Missing required dependency: test_steps::B"},
      {"optional missing", false, true, false, false, {0}, ""},
      {"cycle", true, false, true, false, {}, "Missing required dependency: test_steps::A"},
      {"failing dependency", true, false, false, true, {1}, "step failed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Harness h;
    std::vector<int> log;
    // A copy of the plain dependency, so the optional flag can differ from case to case.
    PluginDependency on_b = dependency_on<B>();
    on_b.optional = c.b_optional;
    PluginSet set;
    set.add_plugin(A(&log, {on_b}));
    if (c.register_b) {
      set.add_plugin(B(&log, c.b_depends_on_a ? std::vector{dependency_on<A>()} : std::vector<PluginDependency>{},
                       c.b_fails));
    }
    auto result = build_plugins(std::move(set), h.context);
    EXPECT_EQ(log, c.built);
    if (c.error.empty()) {
      EXPECT_TRUE(result.has_value());
    } else {
      // A failed ASSERT leaves the test function, so the cases after it do not run; the trace
      // label tells which one stopped it.
      ASSERT_FALSE(result.has_value());
      EXPECT_EQ(result.error().message(), c.error);
    }
  }
}

TEST(BuildPlugins, CycleNamesTheStepTheBuildStartedFrom) {
  // Whichever step the set visits first, the cycle closes at that step.
  Harness h;
  std::vector<int> log;
  PluginSet set;
  set.add_plugin(A(&log, {dependency_on<B>()}));
  set.add_plugin(B(&log, {dependency_on<A>()}));
  auto result = build_plugins(std::move(set), h.context);
  ASSERT_FALSE(result.has_value());
  EXPECT_TRUE(result.error().message() == "Missing required dependency: test_steps::A" ||
              result.error().message() == "Missing required dependency: test_steps::B");
  // Dependencies are built before the step itself, so when the cycle is found neither step has
  // run.
  EXPECT_TRUE(log.empty());
}

TEST(PluginSet, SecondStepOfOneTypeFaults) {
  std::vector<int> log;
  PluginSet set;
  set.add_plugin(A(&log));
  // The second step must be refused with a fault, not silently replace the first.
  EXPECT_EQ(fault_message([&] { set.add_plugin(A(&log)); }), "data already exists test_steps::A");
}

// Pins the exact text of the messages: an absent name is shown as <unnamed>, a quote inside a name
// is escaped, and a small mass such as 1e-7 is written out as 0.0000001 without an exponent.
TEST(CompileError, Messages) {
  struct Case {
    CompileError error;
    std::string message;
  };
  const std::vector<Case> cases = {
      {InvalidInertia{"R", std::nullopt, InvalidInertiaGeometry{"foot", 2}, 5},
       "Invalid inertia for Geometry index 2 (\"foot\") on Link at link index 5 (\"<unnamed>\"): R"},
      {InvalidInertia{"bad", "arm", std::nullopt, 1}, "Invalid inertia for Link at link index 1 (\"arm\"): bad"},
      {NonPositiveMass{"arm", 0.0f}, "Dynamic link \"arm\" must have positive mass, got 0"},
      {NonPositiveMass{std::nullopt, -0.5f}, "Dynamic link \"<unnamed>\" must have positive mass, got -0.5"},
      {NonPositiveMass{"q\"", 1e-7f}, "Dynamic link \"q\\\"\" must have positive mass, got 0.0000001"},
      {AssetLoadFailed{"x"}, "Asset loading failed: x"},
      {MissingDependency{"T"}, "Missing required dependency: T"},
      {MeshNotFound{"m"}, "Mesh not found in assets: m"},
      {MeshHasNoVertices{"m"}, "Mesh has no vertices, cannot compute primitive shape: m"},
      {MeshCookingFailed{"c"}, "Mesh cooking failed: c"},
      {UnsupportedPrimitiveShape{"s"}, "Unsupported primitive shape type: s"},
      {InvalidSensorConfig{"s"}, "Invalid sensor configuration: s"},
      {InvalidScene{"plain"}, "plain"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.error.message(), c.message);
}

TEST(SendProgress, DeliversToTheSinkAndSurvivesAFaultingOne) {
  std::vector<float> seen;
  ProgressReporter sink = [&](const CompileProgress& p) { seen.push_back(p.progress); };
  send_progress(sink, {"compile", 0.5f});
  EXPECT_EQ(seen, std::vector<float>{0.5f});

  int calls = 0;
  ProgressReporter faulting = [&](const CompileProgress&) {
    ++calls;
    tarven_utils::fault("sink broke");
  };
  // Two calls show that the fault does not escape and that the sink is still called for the next
  // event; the count of 2 proves both reached it.
  send_progress(faulting, {"compile", 0.0f});
  send_progress(faulting, {"compile", 1.0f});
  EXPECT_EQ(calls, 2);

  // An unset reporter: the test passes if the call simply returns.
  ProgressReporter none;
  send_progress(none, {"compile", 1.0f});
}

}  // namespace
