#pragma once

// Scenes with equality constraints, compiled with the sites and the equality step,
// and stepped in tests.

#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tarvensim_hl_testing/compiled_world.hpp"

#include "tarvensim_core/data/kinematics/dof_kinematics.hpp"
#include "tarvensim_core/model/scene/low_phy_scene.hpp"
#include "tarvensim_core/pipeline/step_graph.hpp"
#include "tarvensim_core/query/query.hpp"
#include "tarvensim_equality/builder/equality_constraints_builder.hpp"
#include "tarvensim_equality/low/constraint/equality_constraint_data.hpp"
#include "tarvensim_equality/low/model/equality_model.hpp"
#include "tarvensim_hl/compile/worldbound/compile_world_bound.hpp"
#include "tarvensim_hl/model/apparent/apparent_model.hpp"
#include "tarvensim_hl/model/initial_state.hpp"
#include "tarvensim_hl/model/scene_tree_viewer.hpp"
#include "tarvensim_hl/pipeline/pipelines.hpp"
#include "tarvensim_hl/sites/compile_sites.hpp"
#include "tarvensim_hl/vsd2model/compile_world.hpp"
#include "velkora_scene_descriptor/world.hpp"

namespace equality_world {

namespace vsd = velkora_scene_descriptor;
using vsd::constraint::EqualityConnect;
using vsd::constraint::EqualityJoint;
using vsd::constraint::EqualityWeld;
using vsd::multibody::body::Body;
using vsd::multibody::geom::Geometry;
using vsd::multibody::geom::ShapeType;
using vsd::multibody::joint::Joint;
using vsd::multibody::joint::JointType;
using vsd::multibody::link::Link;
using vsd::multibody::site::Site;

constexpr float kHalf = 0.1f;  // box half extent
/// density × volume of a box of half extent kHalf.
constexpr double kBoxMass = 1000.0 * 8.0 * kHalf * kHalf * kHalf;

inline tarvensim_hl::vsd2model::PluginSet equality_steps() {
  tarvensim_hl::vsd2model::PluginSet steps;
  steps.add_plugin(tarvensim_hl::compile::worldbound::CompileWorldBound{});
  steps.add_plugin(tarvensim_sites::builder::CompileSites{});
  steps.add_plugin(tarvensim_equality::builder::EqualityConstraintsBuilder{});
  return steps;
}

inline std::expected<tarvensim_core::model::Model, tarvensim_hl::vsd2model::CompileError> compile(
    const vsd::World& world) {
  return tarvensim_hl::vsd2model::compile_world(world, equality_steps());
}

inline Geometry box(Eigen::Vector3f position = Eigen::Vector3f::Zero()) {
  Geometry g;
  g.shape = ShapeType::Box;
  g.size = {kHalf, kHalf, kHalf};
  g.position = position;
  return g;
}

inline Site site(std::string name, Eigen::Vector3f position,
                 Eigen::Quaternionf orientation = Eigen::Quaternionf::Identity()) {
  Site s;
  s.name = std::move(name);
  s.position = position;
  s.orientation = orientation;
  return s;
}

/// A link named `name` with one box at its origin.
inline Link box_link(const std::string& name, Eigen::Vector3f position,
                     Eigen::Quaternionf rotation = Eigen::Quaternionf::Identity()) {
  Link link;
  link.name = name;
  link.local_translation = position;
  link.local_rotation = rotation;
  link.geoms = {box()};
  return link;
}

inline Body free_box(const std::string& name, Eigen::Vector3f position,
                     Eigen::Quaternionf rotation = Eigen::Quaternionf::Identity()) {
  Body body;
  body.link = box_link(name, position, rotation);
  body.free = vsd::multibody::joint::FreeJoint{};
  return body;
}

inline Body mocap_box(const std::string& name, Eigen::Vector3f position) {
  Body body;
  body.link = box_link(name, position);
  body.mocap = true;
  return body;
}

/// A pendulum hinged at `position` about y: link `name` with a box at (0.3, 0, 0).
inline Body pendulum(const std::string& name, const std::string& joint_name, Eigen::Vector3f position, float ref = 0.0f,
                     JointType type = JointType::Revolute) {
  Joint joint;
  joint.name = joint_name;
  joint.type_ = type;
  joint.axis = Eigen::Vector3f::UnitY();
  joint.ref_ = ref;
  Body body;
  body.link = box_link(name, position);
  body.link.geoms = {box({0.3f, 0.0f, 0.0f})};
  body.link.joints = {joint};
  return body;
}

inline EqualityConnect connect_links(std::string link_a, std::optional<std::string> link_b, Eigen::Vector3f anchor) {
  EqualityConnect c;
  c.connect_type = vsd::constraint::ConnectLinkAnchor{std::move(link_a), std::move(link_b), anchor};
  return c;
}

inline EqualityWeld weld_links(std::string link_a, std::optional<std::string> link_b, Eigen::Vector3f anchor,
                               std::optional<std::array<float, 7>> relative_pose = std::nullopt) {
  EqualityWeld w;
  w.weld_type = vsd::constraint::WeldLinkAnchor{std::move(link_a), std::move(link_b), anchor, relative_pose, 1.0f};
  return w;
}

inline EqualityJoint couple(std::string joint_a, std::optional<std::string> joint_b, std::array<float, 5> polycoeff) {
  EqualityJoint j;
  j.joint_a = std::move(joint_a);
  j.joint_b = std::move(joint_b);
  j.polycoeff = polycoeff;
  return j;
}

/// A stiffer spring than the default: a soft constraint gives way like a spring of
/// stiffness k per unit of effective mass, so loads of up to ~60 m/s² leave errors
/// of about 60 / k (1.5 mm here, 2.4 cm with the default k = 2500).
inline vsd::force::ImpedanceSpring stiff() {
  vsd::force::ImpedanceSpring spring;
  spring.spring = {40000.0f, 400.0f};
  return spring;
}

/// A compiled world and one instance of it.
struct Sim : tarvensim_hl_testing::CompiledWorld {
  explicit Sim(const vsd::World& world) : CompiledWorld(compile(world)) {}

  /// World position of a point given in the link's frame.
  Eigen::Vector3f point(const std::string& link, const Eigen::Vector3f& local) const { return pose(link).apply(local); }

  /// Position of the named one-degree-of-freedom joint relative to its reference.
  float joint_offset(const std::string& name) const {
    using tarvensim_core::query::query;
    const auto& apparent = query<const tarvensim_hl::model::apparent::ApparentModel&>(model.store());
    const auto& scene = query<const tarvensim_core::model::scene::LowPhyScene&>(model.store());
    const auto& joint = scene.joints[*apparent.joints[apparent.joint_names.at(name)].low_joint];
    const auto& dofs = query<const tarvensim_core::data::kinematics::DofKinematics&>(std::as_const(state));
    return dofs.dof_pos[joint.dof_pos_start] - joint.joint_param;
  }

  tarvensim_equality::low::model::EqualityModel& equality() {
    return *model.store_mut().try_get_mut<tarvensim_equality::low::model::EqualityModel>();
  }
  const tarvensim_equality::low::constraint::EqualityConstraintData& data() const {
    return tarvensim_core::query::query<const tarvensim_equality::low::constraint::EqualityConstraintData&>(
        std::as_const(state));
  }

};

/// The angle of the rotation taking `a` to `b`.
inline double angle_between(const Eigen::Quaternionf& a, const Eigen::Quaternionf& b) {
  return static_cast<double>(a.angularDistance(b));
}

}  // namespace equality_world
