/*
 * Builds small physics worlds for tests and compiles them with the broad phase and contact
 * plug-ins. The helpers assemble scene descriptors (geometries, free bodies, hinged links); a test
 * puts them in a world and hands it to `Sim`, which compiles it and keeps the model and state.
 * After stepping, the accessors read the contact data out of the state, while the contact model is
 * reached through the model's store.
 */
#pragma once

// Compiled worlds with the broad phase and the contact pipeline, stepped in tests.

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tarvensim_hl_testing/compiled_world.hpp"

#include "tarvensim_broadphase/impls/builder/broadphase_model_builder.hpp"
#include "tarvensim_collision/builder/contact_model_builder.hpp"
#include "tarvensim_collision/low/data/contact_report.hpp"
#include "tarvensim_collision/low/data/contact_set.hpp"
#include "tarvensim_collision/low/model/contact_model.hpp"
#include "tarvensim_core/pipeline/step_graph.hpp"
#include "tarvensim_core/query/query.hpp"
#include "tarvensim_hl/model/initial_state.hpp"
#include "tarvensim_hl/model/scene_tree_viewer.hpp"
#include "tarvensim_hl/pipeline/pipelines.hpp"
#include "tarvensim_hl/vsd2model/compile_world.hpp"
#include "velkora_scene_descriptor/world.hpp"

namespace contact_world {

namespace vsd = velkora_scene_descriptor;
using vsd::multibody::geom::Geometry;
using vsd::multibody::geom::ShapeType;

inline tarvensim_hl::vsd2model::PluginSet contact_steps() {
  tarvensim_hl::vsd2model::PluginSet steps;
  steps.add_plugin(tarvensim_broadphase::impls::builder::BroadphaseModelBuilder{});
  steps.add_plugin(tarvensim_collision::builder::ContactModelBuilder{});
  return steps;
}

// The result goes unopened to the `CompiledWorld` constructor, so a compile error is dealt with
// there and not here.
inline std::expected<tarvensim_core::model::Model, tarvensim_hl::vsd2model::CompileError> compile(
    const vsd::World& world) {
  return tarvensim_hl::vsd2model::compile_world(world, contact_steps());
}

// `size` is read according to `shape`: for a box it holds half extents, so {0.1, 0.1, 0.1} is a
// cube with 0.2 sides. `position` is the geometry's own offset, separate from the link's
// translation.
inline Geometry geometry(ShapeType shape, std::array<float, 3> size, Eigen::Vector3f position = {0, 0, 0}) {
  Geometry g;
  g.shape = shape;
  g.size = size;
  g.position = position;
  return g;
}

inline Geometry ground() { return geometry(ShapeType::Plane, {10.0f, 10.0f, 0.1f}); }

/// A free body named `name` with one geometry, its origin at `position`.
inline vsd::multibody::body::Body free_body(const std::string& name, Geometry geom, Eigen::Vector3f position) {
  vsd::multibody::link::Link link;
  link.name = name;
  link.local_translation = position;
  link.geoms = {std::move(geom)};
  vsd::multibody::body::Body body;
  body.link = std::move(link);
  body.free = vsd::multibody::joint::FreeJoint{};
  return body;
}

/// A link named `name` on a hinge about y, `translation` from its parent, with one box of
/// half extents `half`.
inline vsd::multibody::link::Link hinged_box(const std::string& name, Eigen::Vector3f translation,
                                             std::array<float, 3> half) {
  vsd::multibody::link::Link link;
  link.name = name;
  link.local_translation = translation;
  // The joint keeps its default settings apart from the axis, which is set on the element just
  // added.
  link.joints.push_back({});
  link.joints.back().axis = {0, 1, 0};
  link.geoms = {geometry(ShapeType::Box, half)};
  return link;
}

/// A compiled world and one instance of it.
struct Sim : tarvensim_hl_testing::CompiledWorld {
  explicit Sim(const vsd::World& world) : CompiledWorld(compile(world)) {}

  const tarvensim_collision::low::data::ContactData& contacts() const {
    return tarvensim_core::query::query<const tarvensim_collision::low::data::ContactData&>(std::as_const(state));
  }
  const tarvensim_collision::low::data::ContactReport& report() const {
    return tarvensim_core::query::query<const tarvensim_collision::low::data::ContactReport&>(std::as_const(state));
  }
  tarvensim_collision::low::model::ContactModel& contact_model() {
    // The store must hold a `ContactModel`, because the pointer is dereferenced directly.
    return *model.store_mut().try_get_mut<tarvensim_collision::low::model::ContactModel>();
  }

};

// Turning gravity about y stands in for tilting the ground: 0 degrees gives (0, 0, -9.81) and 30
// degrees about (4.905, 0, -8.496). The magnitude stays 9.81, so only the split between the
// downhill and normal parts changes.
inline std::array<float, 3> tilted_gravity(double degrees) {
  const double a = degrees * M_PI / 180.0;
  return {static_cast<float>(9.81 * std::sin(a)), 0.0f, static_cast<float>(-9.81 * std::cos(a))};
}

}  // namespace contact_world
