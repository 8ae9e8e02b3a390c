/*
 * Builds small scene descriptors in code and compiles them for tests. The builders nest:
 * geometries and joints go into links, links into other links or a body, and bodies into a world,
 * which is then handed to compile_world. The functions are inline so that several source files can
 * include this header without clashing definitions.
 */
#pragma once

// Hand-built scene descriptors and the compiled models they give.

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "tarvensim_core/model/model.hpp"
#include "tarvensim_hl/vsd2model/compile_world.hpp"
#include "velkora_scene_descriptor/world.hpp"

namespace world_fixtures {

namespace vsd = velkora_scene_descriptor;
using vsd::multibody::body::Body;
using vsd::multibody::geom::Geometry;
using vsd::multibody::geom::ShapeType;
using vsd::multibody::joint::Joint;
using vsd::multibody::joint::JointType;
using vsd::multibody::link::Link;

inline Geometry geom(ShapeType shape, std::array<float, 3> size, float density = 1000.0f,
                     Eigen::Vector3f position = Eigen::Vector3f::Zero()) {
  Geometry g;
  g.shape = shape;
  g.size = size;
  g.physics_material.density = density;
  g.position = position;
  return g;
}

// With half lengths of 0.5 the box is a cube with sides of 1.
inline Geometry unit_box(Eigen::Vector3f position = Eigen::Vector3f::Zero()) {
  return geom(ShapeType::Box, {0.5f, 0.5f, 0.5f}, 1000.0f, position);
}

inline Joint joint(JointType type, Eigen::Vector3f axis = Eigen::Vector3f::UnitZ(), std::optional<std::string> name = {}) {
  Joint j;
  j.type_ = type;
  j.axis = axis;
  j.name = std::move(name);
  return j;
}

inline Link link(std::optional<std::string> name, Eigen::Vector3f translation, std::vector<Joint> joints,
                 std::vector<Geometry> geoms, std::vector<Link> children = {}) {
  Link l;
  l.name = std::move(name);
  l.local_translation = translation;
  l.joints = std::move(joints);
  l.geoms = std::move(geoms);
  l.children = std::move(children);
  return l;
}

inline Body body(Link root, bool free = false, bool mocap = false) {
  Body b;
  b.link = std::move(root);
  // The free joint is set only on request; otherwise the member stays as the descriptor's default
  // leaves it.
  if (free) b.free = vsd::multibody::joint::FreeJoint{};
  b.mocap = mocap;
  return b;
}

inline vsd::World world_of(std::vector<Body> bodies, std::vector<Geometry> world_geoms = {}) {
  vsd::World w;
  w.hierarchy.bodies = std::move(bodies);
  w.hierarchy.geoms = std::move(world_geoms);
  return w;
}

/// Compiles a world that must compile.
inline tarvensim_core::model::Model compiled(const vsd::World& world) {
  auto model = tarvensim_hl::vsd2model::compile_world(world);
  // The test is marked as failed but keeps running, with a default model in place of the compiled
  // one.
  if (!model) ADD_FAILURE() << "compilation failed: " << model.error().message();
  return model ? std::move(*model) : tarvensim_core::model::Model::default_model();
}

/// The message of a compilation that must fail.
inline std::string compile_failure(const vsd::World& world) {
  auto model = tarvensim_hl::vsd2model::compile_world(world);
  // Here success is the failure: it is recorded, and the empty string returned also fails a
  // comparison with an expected message.
  if (model) {
    ADD_FAILURE() << "compilation succeeded";
    return {};
  }
  return model.error().message();
}

inline std::string read_scene_file(const std::string& name) {
  // When the variable is unset the path is relative to the working directory. A scene that can't
  // be opened is not reported here: the result is just an empty string.
  const char* root = std::getenv("TARVEN_TESTDATA");
  const std::string dir = root ? root : "../testdata";
  std::ifstream in(dir + "/scenes/" + name, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace world_fixtures
