#pragma once

// Small scenes for the plug-in tests: a horizontal arm, a slider body and the
// lookups the tests share.

#include <string>

#include "front_world.hpp"
#include "tarvensim_core/data/instance_state.hpp"
#include "tarvensim_core/data/kinematics/dof_kinematics.hpp"
#include "tarvensim_core/data/kinematics/global_transforms.hpp"
#include "tarvensim_core/query/query.hpp"
#include "tarvensim_hl/model/apparent/apparent_model.hpp"
#include "tarvensim_hl/model/link/low_link_ops.hpp"
#include "tarvensim_hl/pipeline/pipelines.hpp"

namespace plugin_worlds {

using namespace front_world;
using tarvensim_core::data::InstanceState;

/// A link on a hinge about y at its parent's point `at`, its mass 1 at `reach`
/// along +x from the hinge (the arm sticks out horizontally at zero angle).
inline Link arm_link(const std::string& name, Eigen::Vector3f at, float reach, float gravcomp) {
  Link l;
  l.name = name;
  l.local_translation = at;
  l.joints = {hinge("j_" + name)};
  l.inertial.mass = 1.0f;
  l.inertial.pos = Eigen::Vector3f(reach, 0, 0);
  l.inertial.diag_inertia = Eigen::Vector3f::Constant(0.001f);
  l.gravcomp = gravcomp;
  return l;
}

/// A fixed base link at `base` holding a chain of arm links, each 2·reach long
/// (mass at its middle), with the given gravity-compensation factors.
inline vsd::multibody::body::Body arm(const std::string& name, Eigen::Vector3f base, std::vector<float> factors,
                                      float reach = 0.25f) {
  Link chain = arm_link(name + std::to_string(factors.size() - 1), Eigen::Vector3f(2 * reach, 0, 0), reach,
                        factors.back());
  for (std::size_t i = factors.size() - 1; i-- > 0;) {
    Link parent = arm_link(name + std::to_string(i), i == 0 ? Eigen::Vector3f::Zero() : Eigen::Vector3f(2 * reach, 0, 0),
                           reach, factors[i]);
    parent.children = {std::move(chain)};
    chain = std::move(parent);
  }
  Link root;
  root.name = name + "_base";
  root.local_translation = base;
  root.children = {std::move(chain)};
  vsd::multibody::body::Body body;
  body.link = std::move(root);
  return body;
}

inline const tarvensim_hl::model::apparent::ApparentModel& apparent(const Model& model) {
  return model.store().get<tarvensim_hl::model::apparent::ApparentModel>();
}

/// The global-transform index carrying the named user link.
inline std::uint64_t carrying(const Model& model, const std::string& link) {
  const auto& a = apparent(model);
  const auto& scene = model.store().get<tarvensim_core::model::scene::LowPhyScene>();
  return tarvensim_hl::model::link::carrying_index(a.low_link_maps.at(a.link_names.at(link)), scene.links.size());
}

/// First velocity coordinate of the named joint.
inline std::uint64_t dof_of(const Model& model, const std::string& joint) {
  const auto& a = apparent(model);
  const auto& scene = model.store().get<tarvensim_core::model::scene::LowPhyScene>();
  return scene.joints[*a.joints[a.joint_names.at(joint)].low_joint].dof_vel_start;
}

inline tarvensim_core::data::kinematics::DofKinematics& dofs(InstanceState& state) {
  return tarvensim_core::query::query<tarvensim_core::data::kinematics::DofKinematics&>(state);
}

/// World rotation (body to world) and origin of global-transform entry `body`.
inline std::pair<Eigen::Matrix3f, Eigen::Vector3f> body_frame(const InstanceState& state, std::uint64_t body) {
  const auto& t = state.get<tarvensim_core::data::kinematics::GlobalTransforms>().transforms.at(body);
  return {t.rotation.transpose(), t.translation};
}

/// Whether `graph` holds a stage of type S.
template <class S>
bool has_stage(const tarvensim_hl::pipeline::Graph& graph) {
  return graph.index().contains(tarvensim_core::anyset::type_id<S>());
}

/// Position of S's stage in the graph's run order.
template <class S>
std::size_t run_position(const tarvensim_hl::pipeline::Graph& graph) {
  const auto node = graph.index().at(tarvensim_core::anyset::type_id<S>());
  const auto& order = graph.order();
  for (std::size_t i = 0; i < order.size(); ++i) {
    if (order[i].id == node) return i;
  }
  ADD_FAILURE() << "stage not in the run order";
  return order.size();
}

}  // namespace plugin_worlds
