#pragma once

// Worlds stepped end to end through the built-in step graph: hand-built scenes
// (a free body, pendulums about y under gravity −z), the solver settings every
// physics test runs with, and a scoped TARVENSIM_SOLVER_BACKEND.

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <string>
#include <utility>

#include <Eigen/Core>

#include "dynamics_fixtures.hpp"
#include "low_scene_fixtures.hpp"
#include "tarven_utils/mem/mem_pool.hpp"
#include "tarvensim_core/data/dynamics/dynamics_data.hpp"
#include "tarvensim_core/data/instance_state.hpp"
#include "tarvensim_core/data/kinematics/dof_kinematics.hpp"
#include "tarvensim_core/data/low_data_builder.hpp"
#include "tarvensim_core/data/pipeline_data.hpp"
#include "tarvensim_core/model/model.hpp"
#include "tarvensim_core/model/options/options.hpp"
#include "tarvensim_core/model/scene_builder/low_phy_scene_builder.hpp"
#include "tarvensim_core/pipeline/step_graph.hpp"
#include "tarvensim_core/query/query.hpp"

namespace step_fixtures {

using low_scene_fixtures::joint_link;
using low_scene_fixtures::point_mass;
using tarvensim_core::model::Model;
using tarvensim_core::model::joint::LowJointKind;
using tarvensim_core::model::options::Options;
using tarvensim_core::model::scene_builder::LinkDesc;
using tarvensim_core::model::scene_builder::LowPhySceneBuilder;

/// Gravity of every scene: 9.81 along −z.
constexpr float kGravity = 9.81f;

/// Sets TARVENSIM_SOLVER_BACKEND for a scope (unset for none) and restores it.
class ScopedBackend {
public:
  explicit ScopedBackend(const char* value) {
    if (const char* old = std::getenv(kName)) previous_ = old;
    set(value);
  }
  ~ScopedBackend() { set(previous_ ? previous_->c_str() : nullptr); }
  ScopedBackend(const ScopedBackend&) = delete;
  ScopedBackend& operator=(const ScopedBackend&) = delete;

private:
  static constexpr const char* kName = "TARVENSIM_SOLVER_BACKEND";
  static void set(const char* value) {
    if (value == nullptr) {
      unsetenv(kName);
    } else {
      setenv(kName, value, 1);
    }
  }
  std::optional<std::string> previous_;
};

/// One solver configuration: type (PGS 0, PVSOR 1, PSOR 2), its relaxation and
/// the backend forced.
struct SolverCase {
  std::uint8_t solver_type;
  float relaxation;
  const char* backend;
};

/// "PGS_dense", "PSOR_sparse", ...
inline std::string case_name(const SolverCase& c) {
  static constexpr const char* names[] = {"PGS", "PVSOR", "PSOR"};
  return std::string(names[c.solver_type]) + "_" + c.backend;
}

inline std::ostream& operator<<(std::ostream& out, const SolverCase& c) { return out << case_name(c); }

/// Every Gauss–Seidel type on both backends.
inline const SolverCase kSolverCases[] = {
    {0, 1.0f, "dense"},  {1, 1.0f, "dense"},  {2, 1.3f, "dense"},
    {0, 1.0f, "sparse"}, {1, 1.0f, "sparse"}, {2, 1.3f, "sparse"},
};

/// Options with time step h and the case's solver settings.
inline Options options_for(const SolverCase& c, float h) {
  Options options;
  options.timestep = h;
  options.solver_type = c.solver_type;
  options.relaxation_factor = c.relaxation;
  options.max_iterations = 200;
  options.solver_tolerance = 1e-6f;
  return options;
}

/// A finished builder's scene as a new model (default modules included) with `options`.
inline Model scene_model(LowPhySceneBuilder builder, Options options) {
  Model model = low_scene_fixtures::model_of(std::move(builder));
  model.add_module(std::move(options));
  return model;
}

inline LowPhySceneBuilder finished(LowPhySceneBuilder builder) {
  builder.compute_articulations();
  builder.compute_dof_to_link();
  return builder;
}

/// World + a virtual link sliding in x, y, z + a body of mass 2 on a spherical joint.
inline LowPhySceneBuilder free_body_scene() {
  LowPhySceneBuilder builder{Options{}};
  builder.add_link(joint_link(LowJointKind::Translation, 0, std::nullopt));
  builder.add_link(
      joint_link(LowJointKind::Spherical, 1, dynamics_fixtures::body(2.0f, {0, 0, 0}, {0.1f, 0.2f, 0.3f})));
  return finished(std::move(builder));
}

/// A hinge about y from `parent`, carrying a point mass m at (l, 0, 0): with q
/// the hinge angle the mass sits at (l cos q, 0, −l sin q), so gravity −z pulls
/// q towards π/2.
inline LinkDesc pendulum_link(std::uint64_t parent = 0, float m = 1.0f, float l = 1.0f) {
  return joint_link(LowJointKind::Hinge, parent, point_mass(m, {l, 0, 0}), Eigen::Vector3f::UnitY());
}

/// A scene of the given hinge links, each hanging from the world.
template <class... Links>
LowPhySceneBuilder hinge_scene(const Links&... links) {
  LowPhySceneBuilder builder{Options{}};
  (builder.add_link(links), ...);
  return finished(std::move(builder));
}

/// Three articulations: a chain of two hinges (links 1, 2; DOFs 0, 1), then
/// single hinges (link 3, DOF 2) and (link 4, DOF 3).
inline Model three_articulations(Options options = {}) {
  LinkDesc second = pendulum_link(1);
  second.joint_frame = low_scene_fixtures::offset_frame({1, 0, 0});
  return scene_model(hinge_scene(pendulum_link(), second, pendulum_link(), pendulum_link()), options);
}

/// A model's world stepped through the compiled built-in step graph.
struct SteppedWorld {
  explicit SteppedWorld(Model m) : model(std::move(m)), world(tarvensim_core::data::LowDataBuilder::build(model)) {}

  void step(int count = 1) {
    for (int i = 0; i < count; ++i) tarvensim_core::pipeline::step_world(graph, model, world);
  }

  tarvensim_core::data::kinematics::DofKinematics& dof() {
    return tarvensim_core::query::query<tarvensim_core::data::kinematics::DofKinematics&>(world);
  }
  tarvensim_core::data::dynamics::DynamicsData& dynamics() {
    return tarvensim_core::query::query<tarvensim_core::data::dynamics::DynamicsData&>(world);
  }

  /// Reads a scratch record of the thread's pipeline data, as the last step left it.
  template <class T, class F>
  auto with_scratch(F&& read) {
    auto pipeline_data = tarvensim_core::data::PipelineData::take(tarven_utils::mem::MEM_POOL(), model);
    return std::forward<F>(read)(pipeline_data->data.template get<T>());
  }

  Model model;
  tarvensim_core::data::InstanceState world;
  tarvensim_core::pipeline::StepGraph graph = tarvensim_core::pipeline::builtin_step_graph();
};

}  // namespace step_fixtures
