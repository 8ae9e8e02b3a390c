/*
 * Checks which stages the default pipelines contain, in what order and at what depth they run, and
 * how a changed graph behaves. Edits are made on a PipelineBuilder; finish consumes it and yields
 * the graphs, and that is also where a loop among dependencies comes to light. run_order turns a
 * finished graph into names and depths, while expect_dependencies_first walks the same order and
 * compares it with the dependencies stored on each node.
 */
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tarven_testing/fault_message.hpp"
#include "tarvensim_core/pipeline/clear/clear_accumulated_force.hpp"
#include "tarvensim_core/pipeline/constraints/solve_constraints.hpp"
#include "tarvensim_core/pipeline/forward/forward_kinematic.hpp"
#include "tarvensim_hl/pipeline/pipelines.hpp"

namespace pipeline_test {
/// A stage that computes nothing, added after the constraint solve.
struct AfterSolve {
  void run(tarvensim_core::pipeline::StepContext) const {}
};
}  // namespace pipeline_test

// The node appears in run_order as "AfterSolve", without the namespace.
TARVEN_TYPE_NAME(pipeline_test::AfterSolve, "pipeline_test::AfterSolve");

namespace {

using tarvensim_core::graph::stage_type;
using tarvensim_hl::pipeline::Graph;
using tarvensim_hl::pipeline::PipelineBuilder;

const tarvensim_core::graph::Node<tarvensim_core::pipeline::StepContext>& node_of(const Graph& graph,
                                                                                  tarvensim_core::graph::NodeId id) {
  // The lookup result is dereferenced unchecked, so the id must come from this same graph.
  return *graph.nodes().get(id);
}

/// Node names in run order, each with its depth.
std::vector<std::pair<std::string, std::uint32_t>> run_order(const Graph& graph) {
  std::vector<std::pair<std::string, std::uint32_t>> out;
  for (const auto& entry : graph.order()) out.emplace_back(node_of(graph, entry.id).name, entry.depth);
  return out;
}

/// Every node runs after all of its dependencies.
void expect_dependencies_first(const Graph& graph) {
  std::set<tarvensim_core::graph::NodeId> done;
  for (const auto& entry : graph.order()) {
    for (auto dep : node_of(graph, entry.id).dependencies) EXPECT_TRUE(done.contains(dep)) << node_of(graph, entry.id).name;
    // Inserted only after the check, so a node that listed itself as a dependency would fail too.
    done.insert(entry.id);
  }
}

TEST(Pipelines, DefaultStepGraphRunsTheNineStagesAfterTheirDependencies) {
  const auto pipelines = PipelineBuilder::default_builder().finish();
  const auto order = run_order(pipelines.step_graph);
  std::map<std::string, std::uint32_t> depth;
  for (const auto& [name, d] : order) depth[name] = d;
  ASSERT_EQ(order.size(), 9u);
  // Depths are compared relative to the first stage, so the test does not depend on the number at
  // which depth starts.
  const std::uint32_t base = depth.at("ForwardKinematic");
  const std::map<std::string, std::uint32_t> expected = {
      {"ForwardKinematic", 0},  {"ComputeDofWorldAxes", 1},       {"ComputeInertiaMatrixBiasForce", 1},
      {"BuildExplicitForce", 2}, {"UnionStage", 2},               {"BuildImplicitDampingForce", 3},
      {"BuildConstraints", 4},   {"SolveConstraints", 5},         {"ClearAccumulatedForce", 6}};
  // Nine entries in the order and nine distinct names found here mean that each stage occurs
  // exactly once. Stages of equal depth, such as BuildExplicitForce and UnionStage, may run in
  // either order.
  for (const auto& [name, d] : expected) EXPECT_EQ(depth.at(name) - base, d) << name;
  expect_dependencies_first(pipelines.step_graph);
}

TEST(Pipelines, KinematicsAndInertiaGraphs) {
  const auto pipelines = PipelineBuilder::default_builder().finish();
  const auto fk = run_order(pipelines.forward_kinematics_graph);
  ASSERT_EQ(fk.size(), 2u);
  EXPECT_EQ(fk[0].first, "ForwardKinematic");
  EXPECT_EQ(fk[1].first, "ComputeDofWorldAxes");
  const auto inertia = run_order(pipelines.inertia_graph);
  ASSERT_EQ(inertia.size(), 2u);
  EXPECT_EQ(inertia[0].first, "ForwardKinematic");
  EXPECT_EQ(inertia[1].first, "ComputeInertiaMatrixBiasForce");
}

TEST(Pipelines, AddedStageRunsAfterItsDependency) {
  PipelineBuilder builder = PipelineBuilder::default_builder();
  builder.step_graph.add(pipeline_test::AfterSolve{},
                         {stage_type<tarvensim_core::pipeline::constraints::SolveConstraints>()});
  const auto pipelines = std::move(builder).finish();
  const auto order = run_order(pipelines.step_graph);
  ASSERT_EQ(order.size(), 10u);
  std::map<std::string, std::size_t> position;
  for (std::size_t i = 0; i < order.size(); ++i) position[order[i].first] = i;
  // Only "later than" is required, not "directly after": ClearAccumulatedForce also comes after
  // the solve and may run in between.
  EXPECT_GT(position.at("AfterSolve"), position.at("SolveConstraints"));
  expect_dependencies_first(pipelines.step_graph);
}

TEST(Pipelines, CycleFaultsAtFinish) {
  PipelineBuilder builder = PipelineBuilder::default_builder();
  // ForwardKinematic comes first and ClearAccumulatedForce last in the default graph, so making
  // the first wait for the last closes a loop.
  builder.step_graph.add_dep<tarvensim_core::pipeline::forward::ForwardKinematic>(
      {stage_type<tarvensim_core::pipeline::clear::ClearAccumulatedForce>()});
  EXPECT_EQ(fault_message([&] { (void)std::move(builder).finish(); }), "Loop detected in the compute graph.");
}

}  // namespace
