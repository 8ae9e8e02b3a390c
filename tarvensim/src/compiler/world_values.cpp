#include "tarvensim/compiler/world_values.hpp"

#include <array>
#include <cmath>
#include <limits>
#include <span>

#include <fmt/format.h>

#include "tarven_utils/text.hpp"
#include "tarvensim_core/model/scene/low_phy_scene.hpp"
#include "tarvensim_hl/model/apparent/joint_labels.hpp"

namespace tarvensim::compiler {

namespace {

namespace vsd = velkora_scene_descriptor;
using Checked = std::expected<void, std::string>;
using tarven_utils::text::debug;

/// The MJCF reader's bound: an axis whose squared length is at most the float epsilon
/// has no direction.
constexpr float kEpsilon = std::numeric_limits<float>::epsilon();

bool finite(std::span<const float> values) {
  for (const float v : values) {
    if (!std::isfinite(v)) return false;
  }
  return true;
}

std::string joint_label(const vsd::multibody::joint::Joint& joint, const vsd::multibody::link::Link& link) {
  if (joint.name) return debug(*joint.name);
  return link.name ? fmt::format("unnamed joint of link {}", debug(*link.name)) : std::string("unnamed joint");
}

Checked check_joint(const vsd::multibody::joint::Joint& joint, const vsd::multibody::link::Link& link) {
  const std::string label = joint_label(joint, link);
  const std::array<float, 3> axis{joint.axis.x(), joint.axis.y(), joint.axis.z()};
  if (!finite(axis)) {
    return std::unexpected(
        fmt::format("joint axis should be finite: {} in joint {}", debug(std::span<const float>(axis)), label));
  }
  if (joint.type_ != vsd::multibody::joint::JointType::Ball && !(joint.axis.squaredNorm() > kEpsilon)) {
    return std::unexpected(fmt::format("axis too small in joint: {}", label));
  }
  if (!(joint.armature >= 0.0f)) {
    return std::unexpected(
        fmt::format("armature should not be negative: {} in joint {}", debug(joint.armature), label));
  }
  return {};
}

Checked check_joints(const vsd::multibody::hierarchy::Hierarchy& hierarchy) {
  for (const auto& body : hierarchy.bodies) {
    if (body.free && !(body.free->armature >= 0.0f)) {
      const std::string label = body.free->name ? debug(*body.free->name) : std::string("unnamed free joint");
      return std::unexpected(
          fmt::format("armature should not be negative: {} in joint {}", debug(body.free->armature), label));
    }
  }
  auto links = hierarchy.iter_links();
  while (const vsd::multibody::link::Link* link = links.next()) {
    for (const auto& joint : link->joints) {
      if (auto checked = check_joint(joint, *link); !checked) return checked;
    }
  }
  return {};
}

Checked check_options(const vsd::physics::SimulateOption& option) {
  if (option.gravity && !finite(*option.gravity)) {
    return std::unexpected(
        fmt::format("option gravity should be finite: {}", debug(std::span<const float>(*option.gravity))));
  }
  if (!(option.constraint_solver_tolerance > 0.0f)) {
    return std::unexpected(std::string("Solver tolerance must be positive."));
  }
  if (option.constraint_solver_iterations == 0) {
    return std::unexpected(std::string("Max iterations must be greater than zero."));
  }
  return {};
}

std::string keyframe_label(const vsd::keyframe::Keyframe& keyframe, std::size_t index) {
  return keyframe.name ? debug(*keyframe.name) : fmt::format("#{}", index);
}

}  // namespace

Checked check_world_values(const vsd::World& world) {
  if (auto checked = check_joints(world.hierarchy); !checked) return checked;
  return check_options(world.simulate_option);
}

Checked check_keyframes(const vsd::World& world, const tarvensim_core::model::Model& model) {
  const auto& scene = model.store().get<tarvensim_core::model::scene::LowPhyScene>();
  for (std::size_t i = 0; i < world.keyframes.size(); ++i) {
    const vsd::keyframe::Keyframe& k = world.keyframes[i];
    if (!k.dof_pos.empty() && k.dof_pos.size() != scene.num_dof_pos) {
      return std::unexpected(fmt::format("Keyframe {} has {} dof_pos values but the model has {}",
                                         keyframe_label(k, i), k.dof_pos.size(), scene.num_dof_pos));
    }
    if (!k.dof_vel.empty() && k.dof_vel.size() != scene.num_dof_vel) {
      return std::unexpected(fmt::format("Keyframe {} has {} dof_vel values but the model has {}",
                                         keyframe_label(k, i), k.dof_vel.size(), scene.num_dof_vel));
    }
    if (k.dof_pos.empty()) continue;
    if (auto valid = scene.joints.valid_dof_pos(k.dof_pos); !valid) {
      const auto& apparent = model.store().get<tarvensim_hl::model::apparent::ApparentModel>();
      return std::unexpected(fmt::format("Keyframe {}: {} ({})", keyframe_label(k, i), valid.error().message(),
                                         tarvensim_hl::model::apparent::low_joint_label(apparent, valid.error().joint)));
    }
  }
  return {};
}

}  // namespace tarvensim::compiler
