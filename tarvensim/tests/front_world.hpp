#pragma once

// Scenes built in memory for the simulator front's tests, compiled with every
// feature step.

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tarvensim/compiler/compile_vsd.hpp"
#include "tarvensim/loader/asset_loader.hpp"
#include "tarvensim_core/model/model.hpp"
#include "velkora_scene_descriptor/world.hpp"

namespace front_world {

namespace vsd = velkora_scene_descriptor;
using tarvensim_core::model::Model;
using vsd::multibody::geom::Geometry;
using vsd::multibody::geom::ShapeType;
using vsd::multibody::joint::Joint;
using vsd::multibody::joint::JointType;
using vsd::multibody::link::Link;

inline Geometry geometry(ShapeType shape, std::array<float, 3> size, Eigen::Vector3f position = {0, 0, 0}) {
  Geometry g;
  g.shape = shape;
  g.size = size;
  g.position = position;
  return g;
}

inline vsd::multibody::body::Body free_box(const std::string& name, Eigen::Vector3f position, float half = 0.1f) {
  Link link;
  link.name = name;
  link.local_translation = position;
  link.geoms = {geometry(ShapeType::Box, {half, half, half})};
  vsd::multibody::body::Body body;
  body.link = std::move(link);
  body.free = vsd::multibody::joint::FreeJoint{};
  return body;
}

/// A ground plane and `count` free boxes of half size 0.1, in a grid of columns
/// 0.3 apart, stacked `layers` high, the lowest 0.05 above the ground.
inline vsd::World boxes_on_plane(int count, int layers = 1, float timestep = 0.005f) {
  vsd::World world;
  world.simulate_option.timestep = timestep;
  world.hierarchy.geoms = {geometry(ShapeType::Plane, {20.0f, 20.0f, 0.1f})};
  const int per_layer = (count + layers - 1) / layers;
  int side = 1;
  while (side * side < per_layer) ++side;
  for (int i = 0; i < count; ++i) {
    const int layer = i / per_layer;
    const int k = i % per_layer;
    const Eigen::Vector3f at(0.3f * static_cast<float>(k % side), 0.3f * static_cast<float>(k / side),
                             0.15f + 0.25f * static_cast<float>(layer));
    world.hierarchy.bodies.push_back(free_box("box" + std::to_string(i), at));
  }
  return world;
}

inline Joint hinge(std::string name, Eigen::Vector3f axis = Eigen::Vector3f::UnitY()) {
  Joint j;
  j.type_ = JointType::Revolute;
  j.axis = axis;
  j.name = std::move(name);
  return j;
}

/// A link hanging `length` below its parent's origin on hinge `joint`, its mass
/// `mass` at `length` below its own origin with a small inertia about it.
inline Link pendulum_link(const std::string& name, Joint joint, float length, float mass = 1.0f,
                          float parent_offset = 0.0f) {
  Link l;
  l.name = name;
  l.local_translation = Eigen::Vector3f(0, 0, -parent_offset);
  l.joints = {std::move(joint)};
  l.inertial.mass = mass;
  l.inertial.pos = Eigen::Vector3f(0, 0, -length);
  l.inertial.diag_inertia = Eigen::Vector3f::Constant(0.001f);
  l.geoms = {geometry(ShapeType::Sphere, {0.05f, 0, 0}, Eigen::Vector3f(0, 0, -length))};
  return l;
}

/// A chain of `links` hinges about y, each link 0.5 long, hanging from a fixed
/// pivot 3 above the ground; joints "j0", "j1", …, links "l0", "l1", ….
inline vsd::World hinge_chain(int links, float timestep = 0.001f) {
  vsd::World world;
  world.simulate_option.timestep = timestep;
  Link tip = pendulum_link("l" + std::to_string(links - 1), hinge("j" + std::to_string(links - 1)), 0.5f, 1.0f,
                           links > 1 ? 0.5f : 0.0f);
  for (int i = links - 2; i >= 0; --i) {
    Link parent = pendulum_link("l" + std::to_string(i), hinge("j" + std::to_string(i)), 0.5f, 1.0f, i > 0 ? 0.5f : 0.0f);
    parent.children = {std::move(tip)};
    tip = std::move(parent);
  }
  tip.local_translation = Eigen::Vector3f(0, 0, 3.0f);
  vsd::multibody::body::Body body;
  body.link = std::move(tip);
  world.hierarchy.bodies = {std::move(body)};
  return world;
}

/// `hinge_chain(links)` with a motor on every joint, in joint order.
inline vsd::World actuated_chain(int links, float timestep = 0.01f) {
  vsd::World world = hinge_chain(links, timestep);
  for (int i = 0; i < links; ++i) {
    vsd::actuator::Actuator motor;
    motor.name = "m" + std::to_string(i);
    motor.target = vsd::actuator::JointTarget{"j" + std::to_string(i)};
    world.actuators.push_back(motor);
  }
  return world;
}

/// Compiles with the file-system asset loader over `dir`.
inline std::expected<Model, common_compiler::error::LoadError> compile(vsd::World world,
                                                                       std::filesystem::path dir = {}) {
  return tarvensim::compiler::compile_vsd(std::move(world), tarvensim::loader::Loader{std::move(dir)});
}

/// The compiled model; a failure fails the test and gives an empty model.
inline Model compiled(vsd::World world) {
  auto model = compile(std::move(world));
  if (!model) {
    ADD_FAILURE() << model.error().message();
    return Model::default_model();
  }
  return std::move(*model);
}

}  // namespace front_world
