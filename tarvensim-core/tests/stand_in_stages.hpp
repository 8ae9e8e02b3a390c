/*
 * Each stage is an empty struct whose base supplies its entry point, and running it only appends
 * to vectors the caller owns, reached through the Trace passed by value. Names are registered
 * between two openings of the namespace, because the registrations sit at global scope and must
 * come before the graph builders that use the stages. add_builtin and add_all_features then fill a
 * Graph with nodes and with edges that name predecessors by stage type. The appends take no lock,
 * so stages sharing a Trace have to run one at a time.
 */
#pragma once

// Stand-ins for the stage types of the step graph, under their real names and
// with their real entry points; each one logs its node name when it runs.

#include <string>
#include <vector>

#include "tarven_utils/type_name.hpp"
#include "tarvensim_core/graph/compute_graph.hpp"
#include "tarvensim_core/graph/node.hpp"
#include "tarvensim_core/graph/stage.hpp"

namespace stages {

using tarvensim_core::graph::ObjectPoolsCell;

/// The context: where the stages log what ran, and with which pools.
struct Trace {
  std::vector<std::string>* log;
  // Filled by Pooled stages alone, so it is shorter than the log: running each built-in stage once
  // leaves nine names but four addresses. Entry i belongs to the i-th Pooled stage in the log, not
  // to log entry i.
  std::vector<const ObjectPoolsCell*>* pools;
};

// Self is the deriving stage, still incomplete when this base is instantiated. That works because
// Self is used only inside the member body, which is instantiated on use.
template <class Self>
struct Plain {
  void run(Trace trace) const {
    // The logged text derives from the name registered for Self below, not from its C++ name in
    // this namespace.
    trace.log->push_back(tarvensim_core::graph::node_name(tarven_utils::type_name<Self>()));
  }
};

// Offers run_with_mems in place of run, so the caller has to supply a pool cell.
template <class Self>
struct Pooled {
  void run_with_mems(Trace trace, ObjectPoolsCell& pools) const {
    trace.log->push_back(tarvensim_core::graph::node_name(tarven_utils::type_name<Self>()));
    // Stores the address of the caller's own cell, not a copy, so tests can compare which cell
    // each stage received.
    trace.pools->push_back(&pools);
  }
};

using Graph = tarvensim_core::graph::ComputeGraph<Trace>;

// Built-in stages.
struct ForwardKinematic : Plain<ForwardKinematic> {};
struct ComputeDofWorldAxes : Plain<ComputeDofWorldAxes> {};
struct ComputeInertiaMatrixBiasForce : Pooled<ComputeInertiaMatrixBiasForce> {};
struct BuildExplicitForce : Pooled<BuildExplicitForce> {};
struct UnionStage : Pooled<UnionStage> {};
struct BuildImplicitDampingForce : Plain<BuildImplicitDampingForce> {};
struct BuildConstraints : Pooled<BuildConstraints> {};
struct SolveConstraints : Plain<SolveConstraints> {};
struct ClearAccumulatedForce : Plain<ClearAccumulatedForce> {};
// Stages of features.
struct ComputeGravityCompensation : Plain<ComputeGravityCompensation> {};
struct UpdateCamerasStage : Plain<UpdateCamerasStage> {};
struct BroadPhase : Pooled<BroadPhase> {};
struct BroadPhaseReportStage : Plain<BroadPhaseReportStage> {};
struct CollisionStage : Pooled<CollisionStage> {};
struct ComputeContactForces : Plain<ComputeContactForces> {};
struct ContactReportStage : Plain<ContactReportStage> {};
struct UpdateActivationEarly : Plain<UpdateActivationEarly> {};
struct UpdateActivation : Plain<UpdateActivation> {};
struct UpdateTendonKinematics : Plain<UpdateTendonKinematics> {};
struct ComputeSurfaceVels : Plain<ComputeSurfaceVels> {};
struct UpdateKinematicsSensorStage : Pooled<UpdateKinematicsSensorStage> {};
struct UpdateRaycastSensorStage : Pooled<UpdateRaycastSensorStage> {};
struct UpdateDynamicsSensorStage : Pooled<UpdateDynamicsSensorStage> {};

}  // namespace stages

// The registered strings differ from the C++ names, so renaming a struct here leaves the log
// unchanged, while editing a string can change it.
TARVEN_TYPE_NAME(stages::ForwardKinematic, "tarvensim_core::pipeline::forward::ForwardKinematic");
TARVEN_TYPE_NAME(stages::ComputeDofWorldAxes, "tarvensim_core::pipeline::forward::ComputeDofWorldAxes");
TARVEN_TYPE_NAME(stages::ComputeInertiaMatrixBiasForce,
                 "tarvensim_core::pipeline::inertia_force::ComputeInertiaMatrixBiasForce");
TARVEN_TYPE_NAME(stages::BuildExplicitForce, "tarvensim_core::pipeline::explicit_force::BuildExplicitForce");
// union is a C++ keyword, so this path could not be written as a real namespace; it can exist only
// as a string.
TARVEN_TYPE_NAME(stages::UnionStage, "tarvensim_core::pipeline::union::UnionStage");
TARVEN_TYPE_NAME(stages::BuildImplicitDampingForce,
                 "tarvensim_core::pipeline::implicit_damping_force::BuildImplicitDampingForce");
TARVEN_TYPE_NAME(stages::BuildConstraints, "tarvensim_core::pipeline::constraints::BuildConstraints");
TARVEN_TYPE_NAME(stages::SolveConstraints, "tarvensim_core::pipeline::constraints::SolveConstraints");
TARVEN_TYPE_NAME(stages::ClearAccumulatedForce, "tarvensim_core::pipeline::clear::ClearAccumulatedForce");
TARVEN_TYPE_NAME(stages::ComputeGravityCompensation, "tarvensim::plugins::gravcomp::ComputeGravityCompensation");
TARVEN_TYPE_NAME(stages::UpdateCamerasStage, "tarvensim::plugins::camera::UpdateCamerasStage");
TARVEN_TYPE_NAME(stages::BroadPhase, "tarvensim_broadphase::impls::plugin::BroadPhase");
TARVEN_TYPE_NAME(stages::BroadPhaseReportStage, "tarvensim_broadphase::impls::plugin::BroadPhaseReportStage");
TARVEN_TYPE_NAME(stages::CollisionStage, "tarvensim_collision::plugin::CollisionStage");
TARVEN_TYPE_NAME(stages::ComputeContactForces, "tarvensim_collision::low::force::ComputeContactForces");
TARVEN_TYPE_NAME(stages::ContactReportStage, "tarvensim_collision::low::report::ContactReportStage");
TARVEN_TYPE_NAME(stages::UpdateActivationEarly, "tarvensim_actuator::low::activation::UpdateActivationEarly");
TARVEN_TYPE_NAME(stages::UpdateActivation, "tarvensim_actuator::low::activation::UpdateActivation");
TARVEN_TYPE_NAME(stages::UpdateTendonKinematics, "tarvensim_tendon::low::plugin::UpdateTendonKinematics");
TARVEN_TYPE_NAME(stages::ComputeSurfaceVels, "tarvensim_conveyor::ComputeSurfaceVels");
TARVEN_TYPE_NAME(stages::UpdateKinematicsSensorStage,
                 "tarvensim_sensors::low::stage::kinematics::UpdateKinematicsSensorStage");
TARVEN_TYPE_NAME(stages::UpdateRaycastSensorStage, "tarvensim_sensors::low::stage::raycast::UpdateRaycastSensorStage");
TARVEN_TYPE_NAME(stages::UpdateDynamicsSensorStage,
                 "tarvensim_sensors::low::stage::dynamics::UpdateDynamicsSensorStage");

namespace stages {

using tarvensim_core::graph::stage_type;

/// The step graph as the pipeline builder makes it: nine stages in this order.
inline void add_builtin(Graph& graph) {
  // The only built-in stage without predecessors; the other eight depend on it directly or through
  // others.
  graph.add(ForwardKinematic{}, {});
  graph.add(ComputeDofWorldAxes{}, {stage_type<ForwardKinematic>()});
  graph.add(ComputeInertiaMatrixBiasForce{}, {stage_type<ForwardKinematic>()});
  graph.add(BuildExplicitForce{}, {stage_type<ComputeInertiaMatrixBiasForce>(), stage_type<ComputeDofWorldAxes>()});
  graph.add(UnionStage{}, {stage_type<ComputeDofWorldAxes>()});
  // No built-in path orders this stage against ComputeInertiaMatrixBiasForce; the actuator edge in
  // add_all_features does that.
  graph.add(BuildImplicitDampingForce{}, {stage_type<ComputeDofWorldAxes>(), stage_type<UnionStage>()});
  // BuildExplicitForce and BuildImplicitDampingForce already imply the other three predecessors.
  // The longest built-in chain has seven stages: ForwardKinematic, ComputeDofWorldAxes,
  // UnionStage, BuildImplicitDampingForce, BuildConstraints, SolveConstraints,
  // ClearAccumulatedForce.
  graph.add(BuildConstraints{},
            {stage_type<ComputeDofWorldAxes>(), stage_type<ComputeInertiaMatrixBiasForce>(),
             stage_type<BuildExplicitForce>(), stage_type<BuildImplicitDampingForce>(), stage_type<UnionStage>()});
  graph.add(SolveConstraints{},
            {stage_type<BuildConstraints>(), stage_type<ComputeInertiaMatrixBiasForce>(),
             stage_type<BuildExplicitForce>()});
  graph.add(ClearAccumulatedForce{}, {stage_type<SolveConstraints>()});
}

/// What every feature's compile step adds to the step graph, every conditional
/// stage and edge included.
inline void add_all_features(Graph& graph) {
  // Gravity compensation and cameras.
  graph.add(ComputeGravityCompensation{}, {stage_type<ForwardKinematic>()});
  // Adds a predecessor to a built-in stage, which puts gravity compensation between
  // ForwardKinematic and the inertia stage.
  graph.add_dep<ComputeInertiaMatrixBiasForce>({stage_type<ComputeGravityCompensation>()});
  graph.add(UpdateCamerasStage{}, {stage_type<ForwardKinematic>()});
  // Broad phase, collision and contact reports.
  graph.add(BroadPhase{}, {stage_type<ForwardKinematic>()});
  graph.add(BroadPhaseReportStage{}, {stage_type<BroadPhase>()});
  graph.add(CollisionStage{}, {stage_type<BroadPhase>()});
  // Shares its predecessor with ClearAccumulatedForce, and no edge orders the two against each
  // other.
  graph.add(ComputeContactForces{}, {stage_type<SolveConstraints>()});
  graph.add(ContactReportStage{}, {stage_type<ComputeContactForces>()});
  graph.add_dep<BuildExplicitForce>({stage_type<CollisionStage>()});
  // With the conveyor stage present this order also follows from CollisionStage,
  // ComputeSurfaceVels, UnionStage; without that stage, this edge alone provides it.
  graph.add_dep<UnionStage>({stage_type<CollisionStage>()});
  // Actuators.
  graph.add_dep<BuildImplicitDampingForce>({stage_type<ComputeInertiaMatrixBiasForce>()});
  // A second root: it has no predecessors, and only the next edge places it, before
  // BuildExplicitForce.
  graph.add(UpdateActivationEarly{}, {});
  graph.add_dep<BuildExplicitForce>({stage_type<UpdateActivationEarly>()});
  // Nothing depends on this stage, so it is unordered against SolveConstraints.
  graph.add(UpdateActivation{}, {stage_type<BuildConstraints>()});
  // Tendons.
  graph.add(UpdateTendonKinematics{}, {stage_type<ForwardKinematic>()});
  graph.add_dep<BuildExplicitForce>({stage_type<UpdateTendonKinematics>()});
  // Not implied by any other edge, unlike the BuildConstraints one below, which already follows
  // through BuildExplicitForce.
  graph.add_dep<BuildImplicitDampingForce>({stage_type<UpdateTendonKinematics>()});
  graph.add_dep<BuildConstraints>({stage_type<UpdateTendonKinematics>()});
  // Conveyors.
  graph.add(ComputeSurfaceVels{}, {stage_type<CollisionStage>()});
  graph.add_dep<UnionStage>({stage_type<ComputeSurfaceVels>()});
  graph.add_dep<BuildConstraints>({stage_type<ComputeSurfaceVels>()});
  // Sensors.
  graph.add(UpdateKinematicsSensorStage{}, {stage_type<ForwardKinematic>()});
  graph.add(UpdateRaycastSensorStage{}, {stage_type<UpdateKinematicsSensorStage>(), stage_type<BroadPhase>()});
  // Waiting for ComputeContactForces places this stage after the whole solve, while the other two
  // sensor stages have no edge to the solver.
  graph.add(UpdateDynamicsSensorStage{},
            {stage_type<ComputeContactForces>(), stage_type<UpdateKinematicsSensorStage>()});
}

}  // namespace stages
