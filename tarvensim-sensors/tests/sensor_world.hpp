/*
 * Builds small scene descriptions, compiles them with a fixed set of plugin steps and reads the
 * results back for tests. The free functions fill links, joints, sites and sensors, which a test
 * assembles into a world. That world goes either to `Sim`, which compiles it and reads sensor
 * values from its model and state, or to `compile_error`, which expects the compilation to fail.
 * Both go through `compile`, so a passing and a failing scene meet the same steps. `stage_deps`
 * stands apart and works on a step graph alone.
 */
#pragma once

// Scenes with sensors, compiled with the sites, contact and sensor steps, and helpers
// that read sensor values by name and inspect the step graphs.

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <tarven_log_testing/log_capture.hpp>

#include "tarvensim_broadphase/impls/builder/broadphase_model_builder.hpp"
#include "tarvensim_collision/builder/contact_model_builder.hpp"
#include "tarvensim_hl/compile/worldbound/compile_world_bound.hpp"
#include "tarvensim_hl/pipeline/pipelines.hpp"
#include "tarvensim_hl/sites/compile_sites.hpp"
#include "tarvensim_hl/vsd2model/compile_world.hpp"
#include "tarvensim_hl_testing/compiled_world.hpp"
#include "tarvensim_sensors/builder/sensor_model_builder.hpp"
#include "tarvensim_sensors/model/apparent_sensor_model.hpp"
#include "velkora_scene_descriptor/world.hpp"

namespace sensor_world {

namespace vsd = velkora_scene_descriptor;
using tarvensim_core::model::Model;
using vsd::multibody::geom::Geometry;
using vsd::multibody::geom::ShapeType;
using vsd::multibody::joint::Joint;
using vsd::multibody::joint::JointType;
using vsd::multibody::link::Link;
using vsd::multibody::site::Site;
using vsd::multibody::site::SiteShape;

using tarven_log_testing::LogCapture;

// Returns a new set on each call, so a caller may add to its copy without affecting other scenes.
inline tarvensim_hl::vsd2model::PluginSet sensor_steps() {
  tarvensim_hl::vsd2model::PluginSet steps;
  steps.add_plugin(tarvensim_hl::compile::worldbound::CompileWorldBound{});
  steps.add_plugin(tarvensim_broadphase::impls::builder::BroadphaseModelBuilder{});
  steps.add_plugin(tarvensim_collision::builder::ContactModelBuilder{});
  steps.add_plugin(tarvensim_sites::builder::CompileSites{});
  steps.add_plugin(tarvensim_sensors::builder::SensorModelBuilder{});
  return steps;
}

// A rejected world comes back as the error value of the `std::expected`, leaving each caller to
// decide whether that fails the test.
inline std::expected<Model, tarvensim_hl::vsd2model::CompileError> compile(const vsd::World& world) {
  return tarvensim_hl::vsd2model::compile_world(world, sensor_steps());
}

// Inverts the usual expectation: a world that compiles is the failure.
inline std::string compile_error(const vsd::World& world) {
  auto model = compile(world);
  if (model) {
    // `ADD_FAILURE` records the failure and carries on, which a function returning a string needs,
    // since the fatal GoogleTest macros work just in void functions. The empty string then reaches
    // the caller's comparison.
    ADD_FAILURE() << "the world compiled";
    return {};
  }
  return model.error().message();
}

inline Geometry geometry(ShapeType shape, std::array<float, 3> size, Eigen::Vector3f position = {0, 0, 0}) {
  Geometry g;
  g.shape = shape;
  g.size = size;
  g.position = position;
  return g;
}

// The orientation default is spelled out because Eigen leaves a default-constructed quaternion
// uninitialised.
inline Site site(std::string name, SiteShape shape, std::array<float, 3> size,
                 Eigen::Vector3f position = Eigen::Vector3f::Zero(),
                 Eigen::Quaternionf orientation = Eigen::Quaternionf::Identity()) {
  Site s;
  s.name = std::move(name);
  s.shape = shape;
  s.size = size;
  s.position = position;
  s.orientation = orientation;
  return s;
}

// The axis is stored as given, without normalising it, so callers should pass the length they
// mean.
inline Joint joint(JointType type, Eigen::Vector3f axis, std::string name) {
  Joint j;
  j.type_ = type;
  j.axis = axis;
  j.name = std::move(name);
  return j;
}

/// A link of mass 1 whose centre of mass sits `arm` below its origin.
inline Link pendulum_link(std::string name, std::vector<Joint> joints, float arm = 0.5f) {
  Link l;
  l.name = std::move(name);
  l.joints = std::move(joints);
  l.inertial.mass = 1.0f;
  // `arm` is a distance along negative z: the default 0.5 gives (0, 0, −0.5), and a negative arm
  // would put the mass above the origin.
  l.inertial.pos = Eigen::Vector3f(0.0f, 0.0f, -arm);
  // Stays at 0.01 on each axis whatever the arm is; changing `arm` moves the centre of mass alone.
  l.inertial.diag_inertia = Eigen::Vector3f::Constant(0.01f);
  return l;
}

inline vsd::multibody::body::Body body(Link root, bool free = false) {
  vsd::multibody::body::Body b;
  b.link = std::move(root);
  // Set just on request; otherwise `b.free` keeps its default.
  if (free) b.free = vsd::multibody::joint::FreeJoint{};
  return b;
}

inline vsd::sensor::JointSensor joint_sensor(std::string joint, vsd::sensor::JointSensorType type,
                                             std::optional<std::string> name = std::nullopt) {
  // The name leads in the aggregate although it is the last parameter here, so the order of the
  // braces matters: both are strings.
  return {std::move(name), std::move(joint), type};
}

inline vsd::sensor::TouchSensor touch_sensor(std::string site, std::optional<std::string> name = std::nullopt) {
  return {std::move(name), std::move(site)};
}

/// A compiled world and one instance of it.
struct Sim : tarvensim_hl_testing::CompiledWorld {
  // The base receives the whole `std::expected`; a compile error is not examined here.
  explicit Sim(const vsd::World& world) : CompiledWorld(compile(world)) {}

  /// The values of the sensor called `name`.
  std::vector<float> values(const std::string& name) const {
    const auto& apparent = model.store().get<tarvensim_sensors::model::ApparentSensorModel>();
    // The lookup takes a list of names, so a single name is wrapped in an array and the answer is
    // the front element.
    const std::string names[] = {name};
    auto found = apparent.get_sensors_by_name(names);
    if (!found) {
      // An unknown name marks the test as failed and yields an empty vector, which `value` must
      // then handle.
      ADD_FAILURE() << found.error().message();
      return {};
    }
    const auto span = tarvensim_sensors::model::sensor_values(model, state, found->front());
    // Copies out of the span, so the result keeps its numbers when the state changes later and two
    // moments can be compared.
    return {span.begin(), span.end()};
  }
  float value(const std::string& name) const {
    const auto all = values(name);
    // Gives the first value alone, so a sensor with several needs `values`. The 0 for an empty
    // result avoids reading a missing element; for an unknown name the failure is already
    // recorded.
    return all.empty() ? 0.0f : all.front();
  }
};

/// The types the stage of type S runs after in `graph`, or none when S is absent.
template <class S>
std::optional<std::vector<std::string_view>> stage_deps(const tarvensim_core::pipeline::StepGraph& graph) {
  const auto found = graph.index().find(tarvensim_core::anyset::type_id<S>());
  // Keeps an absent stage (nullopt) apart from a present stage that has no dependencies (an empty
  // vector).
  if (found == graph.index().end()) return std::nullopt;
  std::vector<std::string_view> deps;
  // Lists direct dependencies alone, without following them further. Each id is looked up and
  // dereferenced unchecked, so it must belong to this graph.
  for (const auto id : graph.nodes().get(found->second)->dependencies) deps.push_back(graph.nodes().get(id)->type_name);
  // Sorted by name, so a test can compare against a fixed list whatever order the graph stored the
  // edges in.
  std::ranges::sort(deps);
  return deps;
}

}  // namespace sensor_world
