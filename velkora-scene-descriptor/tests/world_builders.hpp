/*
 * Each inline function starts from a default-constructed record, moves its arguments into a few
 * fields and returns the result by value, so a test can assemble a world from finished pieces. The
 * builders share no state and can be called in any order. References to links, joints, sites and
 * assets are plain names that nothing here resolves, which lets a test build dangling or repeated
 * ones on purpose. For meshes and height fields, the choice of builder decides whether the source
 * is a file or a buffer.
 */
#pragma once

// Records of the sensor, actuator, asset and visual families built in code for the world
// operation tests: only the fields those operations read are set, every other field keeps
// its record default, so the tests do not depend on those records' document forms.

#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "velkora_scene_descriptor/world.hpp"

namespace builders {

using namespace velkora_scene_descriptor;
using Name = std::optional<std::string>;

// `target` takes any alternative that converts to `ActuatorTarget`, such as `JointTarget{"j"}`.
// Passing `std::nullopt` as the name leaves the actuator unnamed; the other builders taking a
// `Name` treat it the same way.
inline actuator::Actuator make_actuator(Name name, actuator::ActuatorTarget target) {
  actuator::Actuator a;
  a.name = std::move(name);
  a.target = std::move(target);
  return a;
}

// By default the light sits at the origin and points along negative Z.
inline visuals::Light light(Name name, Eigen::Vector3f position = Eigen::Vector3f::Zero(),
                            Eigen::Vector3f direction = -Eigen::Vector3f::UnitZ()) {
  visuals::Light l;
  l.name = std::move(name);
  l.position = position;
  l.direction = direction;
  return l;
}

inline visuals::Camera camera(Name name, Eigen::Vector3f position = Eigen::Vector3f::Zero()) {
  visuals::Camera c;
  c.name = std::move(name);
  c.position = position;
  // Written out because Eigen's own default constructor leaves a quaternion's coefficients unset.
  c.orientation = Eigen::Quaternionf::Identity();
  return c;
}

/// A splat that passes its own check.
inline gaussian_splat::GaussianSplat splat(Name name, std::string asset,
                                           Eigen::Vector3f position = Eigen::Vector3f::Zero()) {
  gaussian_splat::GaussianSplat s;
  s.name = std::move(name);
  s.asset = std::move(asset);
  s.position = position;
  s.orientation = Eigen::Quaternionf::Identity();
  // Scale, opacity and splat scale are all set to one here, so a test that needs a failing splat
  // can spoil a single field afterwards.
  s.scale = Eigen::Vector3f::Ones();
  s.opacity = 1.0f;
  s.splat_scale = 1.0f;
  s.group = 0;
  return s;
}

inline sensor::SubtreeSensor subtree_sensor(Name name, std::string link) {
  sensor::SubtreeSensor s;
  s.name = std::move(name);
  s.link = std::move(link);
  return s;
}

inline sensor::FrameSensor frame_sensor(Name name, sensor::ObjectType object) {
  sensor::FrameSensor s;
  s.name = std::move(name);
  s.object_type = std::move(object);
  return s;
}

inline sensor::JointSensor joint_sensor(Name name, std::string joint) {
  sensor::JointSensor s;
  s.name = std::move(name);
  s.joint = std::move(joint);
  return s;
}

inline sensor::TouchSensor touch_sensor(Name name, std::string site) {
  sensor::TouchSensor s;
  s.name = std::move(name);
  s.site = std::move(site);
  return s;
}

inline sensor::ContactSensor contact_sensor(Name name, sensor::ContactMatch match) {
  sensor::ContactSensor s;
  s.name = std::move(name);
  s.match_ = std::move(match);
  return s;
}

inline sensor::LidarSensor lidar_sensor(Name name, std::string site) {
  sensor::LidarSensor s;
  s.name = std::move(name);
  s.site = std::move(site);
  return s;
}

// Only the path is stored; the file is not opened here, so it need not exist for the record to be
// built.
inline mesh::MeshAsset mesh_file(std::filesystem::path path) {
  mesh::MeshAsset m;
  mesh::MeshPath file;
  file.path = std::move(path);
  m.source = std::move(file);
  return m;
}

// The data is taken by value, so a caller passing a named mesh keeps its own copy and can use it
// again for another asset.
inline mesh::MeshAsset mesh_buffer(mesh::MeshData data) {
  mesh::MeshAsset m;
  mesh::MeshBuffer buffer;
  buffer.data = std::move(data);
  m.source = std::move(buffer);
  return m;
}

// Adds one layer per entry, in order. An entry of `std::nullopt` still adds a layer, only without
// a texture, so `{"a", std::nullopt}` gives two layers.
inline visuals::Material material(Name texture_name, std::vector<Name> layer_textures = {}) {
  visuals::Material m;
  m.texture_name = std::move(texture_name);
  // Iterates by non-const reference so that each name can be moved out of the by-value vector.
  for (auto& texture : layer_textures) {
    visuals::Layer layer;
    layer.texture_name = std::move(texture);
    m.layers.push_back(std::move(layer));
  }
  return m;
}

inline visuals::Texture texture_file(std::filesystem::path path) {
  visuals::Texture t;
  t.source = visuals::TextureFile{std::move(path)};
  return t;
}

inline hfield::HFieldSource hfield_file(std::filesystem::path path) {
  hfield::HFieldSource h;
  hfield::HFieldPath file;
  file.path = std::move(path);
  h.source_type = std::move(file);
  return h;
}

// Sets the buffer's name and no height data, so it suits tests that look at names only.
inline hfield::HFieldSource hfield_buffer(std::string name) {
  hfield::HFieldSource h;
  hfield::HFieldBuffer buffer;
  buffer.name = std::move(name);
  h.source_type = std::move(buffer);
  return h;
}

inline gaussian_splat::GaussianCloudSpec cloud(std::filesystem::path path) {
  gaussian_splat::GaussianCloudSpec c;
  c.source.path = std::move(path);
  return c;
}

/// The body holding `link` as its base: not free, not mocap.
inline multibody::body::Body make_body(multibody::link::Link link) {
  multibody::body::Body b;
  b.link = std::move(link);
  return b;
}

}  // namespace builders
