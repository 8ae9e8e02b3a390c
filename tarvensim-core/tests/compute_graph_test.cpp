/*
 * Exercises the graph that orders pipeline stages by their dependencies and runs them. Stages
 * enter through add, gain further dependencies through add_dep, and are given depths and an order
 * by compile; run then walks that order. An index maps each stage type to a node id, and a set of
 * base nodes holds the stages without dependencies, where compile starts. Adding a stage or a
 * dependency marks the graph as needing a recompile, and run refuses until compile has succeeded.
 * The tests read the result through the compiled order and through the log that stages write into
 * a Trace.
 */
#include "tarvensim_core/graph/compute_graph.hpp"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tarven_testing/fault_message.hpp"
#include "stand_in_stages.hpp"
#include "tarven_utils/mem/mem_pool.hpp"

namespace {

using namespace stages;
using tarvensim_core::graph::NodeId;
using tarvensim_core::graph::node_name;
using tarvensim_core::graph::stage_type;
using Depths = std::map<std::string, std::uint32_t>;

/// Node name → depth, from the compiled order.
Depths depths(const Graph& graph) {
  // Keyed by name, so two nodes with the same name fall into one entry; ordered_names keeps both.
  Depths out;
  for (const auto& entry : graph.order()) out[graph.nodes().get(entry.id)->name] = entry.depth;
  return out;
}

/// The node names in compiled order.
std::vector<std::string> ordered_names(const Graph& graph) {
  std::vector<std::string> names;
  for (const auto& entry : graph.order()) names.push_back(graph.nodes().get(entry.id)->name);
  return names;
}

/// What one run logs.
std::vector<std::string> run_log(const Graph& graph) {
  // The trace carries pointers to these local vectors, which stay alive for the whole run. The
  // pools are recorded too but dropped here.
  std::vector<std::string> log;
  std::vector<const ObjectPoolsCell*> pools;
  graph.run(Trace{&log, &pools});
  return log;
}

// Gives the node most recently added for the type, since a second stage of the same type takes
// over the index entry.
NodeId id_of(const Graph& graph, tarvensim_core::anyset::TypeId type) { return graph.index().at(type); }

TEST(ComputeGraph, BuiltInStagesCompileToTheirDepths) {
  Graph graph;
  add_builtin(graph);
  graph.compile();
  // Base stages sit at depth 1 and each other stage sits deeper than what it depends on.
  EXPECT_EQ(depths(graph), (Depths{{"ForwardKinematic", 1},
                                   {"ComputeDofWorldAxes", 2},
                                   {"ComputeInertiaMatrixBiasForce", 2},
                                   {"BuildExplicitForce", 3},
                                   {"UnionStage", 3},
                                   {"BuildImplicitDampingForce", 4},
                                   {"BuildConstraints", 5},
                                   {"SolveConstraints", 6},
                                   {"ClearAccumulatedForce", 7}}));
  const std::vector<std::string> names = ordered_names(graph);
  // Only the two ends are pinned, because they are alone at depths 1 and 7; stages such as the two
  // at depth 2 could trade places without breaking a dependency.
  EXPECT_EQ(names.front(), "ForwardKinematic");
  EXPECT_EQ(names.back(), "ClearAccumulatedForce");
  EXPECT_EQ(run_log(graph), names);
}

TEST(ComputeGraph, EveryFeatureCompilesToTheFullDepthTable) {
  Graph graph;
  add_builtin(graph);
  add_all_features(graph);
  graph.compile();
  // The features also push built-in stages deeper: UnionStage moves from 3 to 5 and
  // ClearAccumulatedForce from 7 to 9.
  EXPECT_EQ(depths(graph), (Depths{{"ForwardKinematic", 1},
                                   {"UpdateActivationEarly", 1},
                                   {"ComputeDofWorldAxes", 2},
                                   {"ComputeGravityCompensation", 2},
                                   {"UpdateCamerasStage", 2},
                                   {"BroadPhase", 2},
                                   {"UpdateTendonKinematics", 2},
                                   {"UpdateKinematicsSensorStage", 2},
                                   {"ComputeInertiaMatrixBiasForce", 3},
                                   {"BroadPhaseReportStage", 3},
                                   {"CollisionStage", 3},
                                   {"UpdateRaycastSensorStage", 3},
                                   {"BuildExplicitForce", 4},
                                   {"ComputeSurfaceVels", 4},
                                   {"UnionStage", 5},
                                   {"BuildImplicitDampingForce", 6},
                                   {"BuildConstraints", 7},
                                   {"SolveConstraints", 8},
                                   {"UpdateActivation", 8},
                                   {"ClearAccumulatedForce", 9},
                                   {"ComputeContactForces", 9},
                                   {"ContactReportStage", 10},
                                   {"UpdateDynamicsSensorStage", 10}}));
  // Equal depths keep the order of addition.
  const std::vector<std::string> names = ordered_names(graph);
  // The depth table cannot show order within one depth, so the two stages at depth 1 are checked
  // by position.
  EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 2),
            (std::vector<std::string>{"ForwardKinematic", "UpdateActivationEarly"}));
}

TEST(ComputeGraph, PooledStagesReceiveTheCallingThreadsPools) {
  Graph graph;
  add_builtin(graph);
  graph.compile();
  std::vector<std::string> log;
  std::vector<const ObjectPoolsCell*> pools;
  // No pools are passed, so the run supplies the result of MEM_POOL(). The stages record the
  // address they receive, which is why the comparison is by pointer.
  graph.run(Trace{&log, &pools});
  // ComputeInertiaMatrixBiasForce, BuildExplicitForce, UnionStage, BuildConstraints.
  EXPECT_EQ(pools, std::vector<const ObjectPoolsCell*>(4, &tarven_utils::mem::MEM_POOL()));
}

TEST(ComputeGraph, PooledStagesReceiveThePoolsTheCallerHandsTheRun) {
  Graph graph;
  add_builtin(graph);
  graph.compile();
  std::vector<std::string> log;
  std::vector<const ObjectPoolsCell*> pools;
  ObjectPoolsCell held;
  // The explicit cell replaces the thread's pools for all four pooled stages, and the log check
  // below shows that the choice of pools does not alter the order.
  graph.run(Trace{&log, &pools}, held);
  EXPECT_EQ(pools, std::vector<const ObjectPoolsCell*>(4, &held));
  EXPECT_EQ(log, run_log(graph));
}

TEST(ComputeGraph, FaultsCarryTheirMessages) {
  struct Case {
    const char* what;
    std::function<void(Graph&)> action;
    std::string message;
  };
  // Each action starts from a freshly compiled built-in graph, so feature stages such as
  // CollisionStage and BroadPhase are absent unless the action adds them.
  const Case cases[] = {
      {"dependency not in the graph",
       [](Graph& g) {
         // The first dependency resolves and the second does not; the message names the one that
         // failed.
         g.add(ComputeSurfaceVels{}, {stage_type<ForwardKinematic>(), stage_type<CollisionStage>()});
       },
       "Stage not found: tarvensim_collision::plugin::CollisionStage"},
      {"add_dep on an absent stage", [](Graph& g) { g.add_dep<BroadPhase>({stage_type<ForwardKinematic>()}); },
       "Stage not found"},
      {"add_dep on an absent stage with no dependencies", [](Graph& g) { g.add_dep<BroadPhase>({}); },
       "Stage not found"},
      {"add_dep with an absent dependency",
       [](Graph& g) { g.add_dep<UnionStage>({stage_type<ComputeSurfaceVels>()}); },
       "Stage not found: tarvensim_conveyor::ComputeSurfaceVels"},
      {"a stage without dependencies outside the base nodes",
       [](Graph& g) {
         // Clearing the set by hand breaks the rule that a node without dependencies is listed
         // among the base nodes, and add_dep faults when it meets such a node.
         g.nodes_mut().get_mut(id_of(g, stage_type<UnionStage>().id))->dependencies.clear();
         g.add_dep<UnionStage>({stage_type<ForwardKinematic>()});
       },
       "The node must be base node"},
      {"a cycle reachable from a base node",
       [](Graph& g) {
         // add_dep accepts the edge although BuildConstraints already runs after
         // ComputeDofWorldAxes; the loop is found only when compile walks the graph.
         g.add_dep<ComputeDofWorldAxes>({stage_type<BuildConstraints>()});
         g.compile();
       },
       "Loop detected in the compute graph."},
      {"run after add",
       [](Graph& g) {
         // The earlier compile no longer counts once a stage is added, even one that nothing else
         // depends on.
         g.add(UpdateCamerasStage{}, {stage_type<ForwardKinematic>()});
         (void)run_log(g);
       },
       "graph need recompile"},
      {"a node id that does not resolve",
       [](Graph& g) {
         // Removing a node directly does not mark the graph as needing a recompile, so the run
         // gets past that check and faults when it looks up the id left in the order.
         g.nodes_mut().remove(id_of(g, stage_type<ClearAccumulatedForce>().id));
         (void)run_log(g);
       },
       "index not found"},
  };
  for (const Case& c : cases) {
    Graph graph;
    add_builtin(graph);
    graph.compile();
    // The case name is streamed into a failure because several rows expect the same message.
    EXPECT_EQ(fault_message([&] { c.action(graph); }), c.message) << c.what;
  }
}

TEST(ComputeGraph, FailedAddChangesNothing) {
  Graph graph;
  // Dependencies are resolved before anything is stored, so the failed add leaves no node, no
  // index entry and no recompile mark.
  EXPECT_EQ(fault_message([&] { graph.add(ComputeDofWorldAxes{}, {stage_type<ForwardKinematic>()}); }),
            "Stage not found: tarvensim_core::pipeline::forward::ForwardKinematic");
  EXPECT_EQ(graph.nodes().len(), 0u);
  EXPECT_TRUE(graph.index().empty());
  EXPECT_FALSE(graph.need_recompile());
  EXPECT_EQ(fault_message([&] { graph.add_dep<ForwardKinematic>({}); }), "Stage not found");
  // The same graph is used on purpose: the stage that failed before can be added once its
  // dependency exists.
  graph.add(ForwardKinematic{}, {});
  graph.add(ComputeDofWorldAxes{}, {stage_type<ForwardKinematic>()});
  graph.compile();
  EXPECT_EQ(depths(graph), (Depths{{"ForwardKinematic", 1}, {"ComputeDofWorldAxes", 2}}));
}

TEST(ComputeGraph, AddDepMovesABaseStageBehindItsNewDependency) {
  Graph graph;
  graph.add(UpdateActivationEarly{}, {});
  graph.add(ForwardKinematic{}, {});
  graph.compile();
  // Both stages were added without dependencies, so both are base nodes at first.
  EXPECT_EQ(graph.base_nodes().size(), 2u);
  graph.add_dep<UpdateActivationEarly>({stage_type<ForwardKinematic>()});
  EXPECT_TRUE(graph.need_recompile());
  // The stage leaves the base set at once, not at the next compile.
  EXPECT_EQ(graph.base_nodes(), (std::set<NodeId>{id_of(graph, stage_type<ForwardKinematic>().id)}));
  graph.compile();
  // UpdateActivationEarly was added first and would lead among equals; its new depth of 2 now
  // places it second.
  EXPECT_EQ(ordered_names(graph), (std::vector<std::string>{"ForwardKinematic", "UpdateActivationEarly"}));
  EXPECT_EQ(depths(graph)["UpdateActivationEarly"], 2u);
}

TEST(ComputeGraph, AddDepWithNoDependenciesChangesNothing) {
  Graph graph;
  add_builtin(graph);
  graph.compile();
  // With a known stage and an empty list there is nothing to link, so the compiled order stays
  // valid. An absent stage would still fault.
  graph.add_dep<UnionStage>({});
  EXPECT_FALSE(graph.need_recompile());
}

TEST(ComputeGraph, FailedCompileLeavesNoOrderAndTheGraphDirty) {
  Graph graph;
  add_builtin(graph);
  // Ties the loop into stages reachable from ForwardKinematic, so compile meets it.
  graph.add_dep<ComputeDofWorldAxes>({stage_type<BuildConstraints>()});
  EXPECT_EQ(fault_message([&] { graph.compile(); }), "Loop detected in the compute graph.");
  // A failed compile leaves no partial order behind, and the recompile mark stays set so that run
  // cannot start on it.
  EXPECT_TRUE(graph.order().empty());
  EXPECT_TRUE(graph.need_recompile());
  EXPECT_EQ(fault_message([&] { (void)run_log(graph); }), "graph need recompile");
}

// Compile works outward from the base nodes. Once BroadPhase depends on CollisionStage it is no
// longer a base node, so that pair is never reached and no loop is reported. ComputeSurfaceVels
// drops out as well because it waits on CollisionStage. Such stages go missing without a fault,
// which is worth checking when a stage does not run.
TEST(ComputeGraph, StagesOnlyReachableThroughAnUnbasedCycleAreLeftOut) {
  Graph graph;
  graph.add(ForwardKinematic{}, {});
  graph.add(BroadPhase{}, {});
  graph.add(CollisionStage{}, {stage_type<BroadPhase>()});
  graph.add(ComputeSurfaceVels{}, {stage_type<CollisionStage>()});
  // BroadPhase <-> CollisionStage: a cycle without a base node.
  graph.add_dep<BroadPhase>({stage_type<CollisionStage>()});
  graph.compile();
  EXPECT_EQ(ordered_names(graph), (std::vector<std::string>{"ForwardKinematic"}));
  EXPECT_EQ(run_log(graph), (std::vector<std::string>{"ForwardKinematic"}));
}

TEST(ComputeGraph, ADependencyDeclaredTwiceCountsOnce) {
  Graph graph;
  graph.add(ForwardKinematic{}, {});
  // The repeat is tried both within one call and again through add_dep. Links are kept as sets on
  // both nodes, so each side holds a single id.
  graph.add(ComputeDofWorldAxes{}, {stage_type<ForwardKinematic>(), stage_type<ForwardKinematic>()});
  graph.add_dep<ComputeDofWorldAxes>({stage_type<ForwardKinematic>()});
  const NodeId fk = id_of(graph, stage_type<ForwardKinematic>().id);
  const NodeId axes = id_of(graph, stage_type<ComputeDofWorldAxes>().id);
  EXPECT_EQ(graph.nodes().get(axes)->dependencies, std::set<NodeId>{fk});
  EXPECT_EQ(graph.nodes().get(fk)->dependents, std::set<NodeId>{axes});
  graph.compile();
  // The depth stays at 2, so the repeated declaration adds no extra level.
  EXPECT_EQ(depths(graph)["ComputeDofWorldAxes"], 2u);
}

TEST(ComputeGraph, ASecondStageOfOneTypeKeepsBothAndTakesLaterDependencies) {
  Graph graph;
  graph.add(ForwardKinematic{}, {});
  const NodeId first = id_of(graph, stage_type<ForwardKinematic>().id);
  // This add creates a new node and points the type's index entry at it; the first node stays in
  // the graph and in the base set.
  graph.add(ForwardKinematic{}, {});
  const NodeId second = id_of(graph, stage_type<ForwardKinematic>().id);
  EXPECT_NE(first, second);
  graph.add(ComputeDofWorldAxes{}, {stage_type<ForwardKinematic>()});
  const NodeId axes = id_of(graph, stage_type<ComputeDofWorldAxes>().id);
  // Dependencies are looked up by type, so the new stage links to the second node and has no link
  // to the first.
  EXPECT_EQ(graph.nodes().get(axes)->dependencies, std::set<NodeId>{second});
  EXPECT_EQ(graph.base_nodes(), (std::set<NodeId>{first, second}));
  graph.compile();
  // The log is compared instead of depths, whose map would merge the two nodes with the same name.
  EXPECT_EQ(run_log(graph),
            (std::vector<std::string>{"ForwardKinematic", "ForwardKinematic", "ComputeDofWorldAxes"}));
}

TEST(ComputeGraph, RunRunsEveryEnabledStageOncePerCall) {
  Graph graph;
  add_builtin(graph);
  graph.compile();
  const std::vector<std::string> all = ordered_names(graph);
  EXPECT_EQ(run_log(graph), all);
  // A second run gives the same log, so running uses up neither the order nor the stages.
  EXPECT_EQ(run_log(graph), all);

  // The flag is read during the run, so it takes effect without a compile. The entry stays in the
  // order, as the size check at the end shows.
  graph.nodes_mut().get_mut(id_of(graph, stage_type<UnionStage>().id))->enabled = false;
  std::vector<std::string> without_union = all;
  std::erase(without_union, "UnionStage");
  EXPECT_EQ(run_log(graph), without_union);
  EXPECT_EQ(graph.order().size(), all.size());
}

TEST(ComputeGraph, CompileOnACleanGraphChangesNothing) {
  Graph graph;
  add_builtin(graph);
  add_all_features(graph);
  graph.compile();
  // Held by value, so the second compile cannot change the copy it is compared with.
  const auto order = graph.order();
  graph.compile();
  EXPECT_EQ(graph.order(), order);
  EXPECT_FALSE(graph.need_recompile());
}

TEST(ComputeGraph, ACopyOfACompiledGraphRunsWithItsOwnStages) {
  Graph graph;
  add_builtin(graph);
  graph.compile();
  const Graph copy = graph;
  EXPECT_FALSE(copy.need_recompile());
  EXPECT_EQ(copy.order(), graph.order());
  EXPECT_EQ(run_log(copy), run_log(graph));
  const NodeId fk = id_of(graph, stage_type<ForwardKinematic>().id);
  // Node ids carry over to the copy, so one id finds the matching stage in both graphs.
  const auto* original_stage = graph.nodes().get(fk)->stage->stage().downcast<ForwardKinematic>();
  const auto* copied_stage = copy.nodes().get(fk)->stage->stage().downcast<ForwardKinematic>();
  // Needed before the next check, which a null pointer would pass because it also differs from the
  // original's address.
  ASSERT_NE(copied_stage, nullptr);
  EXPECT_NE(copied_stage, original_stage);
  EXPECT_EQ(copy.nodes().get(fk)->type_name, "tarvensim_core::pipeline::forward::ForwardKinematic");
}

TEST(ComputeGraph, RunsReadTheirOwnNodesAfterCopiesMovesAndCompiles) {
  Graph graph;
  add_builtin(graph);
  graph.compile();
  const std::vector<std::string> all = ordered_names(graph);
  // Both copies are taken while UnionStage is still enabled, so they must keep running it after
  // the original is changed.
  const Graph copy = graph;
  Graph moved = Graph(graph);
  // Changing the flag does not mark the graph, so the compile here runs on a graph that is already
  // up to date.
  const auto disable_union = [](Graph& g) {
    g.nodes_mut().get_mut(id_of(g, stage_type<UnionStage>().id))->enabled = false;
    g.compile();
  };
  disable_union(graph);
  std::vector<std::string> without_union = all;
  std::erase(without_union, "UnionStage");
  EXPECT_EQ(run_log(graph), without_union);
  EXPECT_EQ(run_log(copy), all);
  EXPECT_EQ(run_log(moved), all);
  disable_union(moved);
  Graph assigned;
  // Assignment over an empty graph must bring along the nodes with their flags as well as the
  // order; otherwise UnionStage would run again or the run would fault.
  assigned = moved;
  EXPECT_EQ(run_log(assigned), without_union);
  // A node removed before a compile leaves the order unresolved: the run faults on it.
  graph.nodes_mut().remove(id_of(graph, stage_type<ClearAccumulatedForce>().id));
  // The removal set no recompile mark, so this compile keeps the old order, including the id that
  // is gone.
  graph.compile();
  EXPECT_EQ(fault_message([&] { (void)run_log(graph); }), "index not found");
}

TEST(ComputeGraph, TryResolveDepsMapsEachTypeToItsNodeOrNothing) {
  Graph graph;
  graph.add(ForwardKinematic{}, {});
  // The absent type comes first to show that results keep the position of their input, with an
  // empty optional for a type that has no node.
  const std::vector<tarvensim_core::anyset::TypeId> ids{stage_type<BroadPhase>().id,
                                                        stage_type<ForwardKinematic>().id};
  const auto found = Graph::try_resolve_deps(ids, graph.index());
  ASSERT_EQ(found.size(), 2u);
  EXPECT_FALSE(found[0].has_value());
  EXPECT_EQ(found[1], id_of(graph, stage_type<ForwardKinematic>().id));
}

TEST(ComputeGraph, NodeNameIsTheLastPathSegment) {
  // Everything up to the last "::" is cut off; a name without that separator is returned whole.
  EXPECT_EQ(node_name("tarvensim_core::pipeline::forward::ForwardKinematic"), "ForwardKinematic");
  EXPECT_EQ(node_name("Standalone"), "Standalone");
}

}  // namespace
