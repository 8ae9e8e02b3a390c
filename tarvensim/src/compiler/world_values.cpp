#include "tarvensim/compiler/world_values.hpp"

#include <array>
#include <cmath>
#include <limits>
#include <span>
#include <variant>

#include <fmt/format.h>

#include "force_element_values.hpp"
#include "require_finite.hpp"
#include "tarven_utils/text.hpp"
#include "velkora_scene_descriptor/serde/debug_text.hpp"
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

/// The two coefficients of a spring–damper: k and d, or w and z.
std::array<float, 2> coefficients(const vsd::force::CoeffStiffnessDamping& c) { return {c.value.k, c.value.d}; }
std::array<float, 2> coefficients(const vsd::force::CoeffFrequencyDampingRatio& c) { return {c.value.w, c.value.z}; }

/// "{kind} \"name\"", else "unnamed {kind} of link \"arm\"" (of no link: at the world).
std::string element_label(std::string_view kind, const std::optional<std::string>& name,
                          const vsd::multibody::link::Link* link) {
  if (name) return fmt::format("{} {}", kind, debug(*name));
  if (link != nullptr && link->name) return fmt::format("unnamed {} of link {}", kind, debug(*link->name));
  return fmt::format("unnamed {}", kind);
}

std::string joint_label(const vsd::multibody::joint::Joint& joint, const vsd::multibody::link::Link& link) {
  if (joint.name) return debug(*joint.name);
  return link.name ? fmt::format("unnamed joint of link {}", debug(*link.name)) : std::string("unnamed joint");
}

/// `value` ≥ 0 and finite: "{what} should be finite and not negative: {value} in {label}".
Checked require_non_negative(std::string_view what, float value, const std::string& label) {
  if (value >= 0.0f && std::isfinite(value)) return {};
  return std::unexpected(fmt::format("{} should be finite and not negative: {} in {}", what, debug(value), label));
}

std::array<float, 3> components(const Eigen::Vector3f& v) { return {v.x(), v.y(), v.z()}; }

std::array<float, 4> components(const Eigen::Quaternionf& q) { return {q.x(), q.y(), q.z(), q.w()}; }

/// A camera as the MJCF reader takes one: a finite placement, a field of view in
/// (0, 180) degrees for a perspective camera (> 0 for an orthographic one, where it
/// is the view's height) and clip distances that are finite and not negative (0
/// takes the global setting).
Checked check_camera(const vsd::visuals::Camera& camera, const vsd::multibody::link::Link* link) {
  const std::string label = element_label("camera", camera.name, link);
  if (auto c = require_finite("camera position", components(camera.position), label); !c) return c;
  if (auto c = require_finite("camera orientation", components(camera.orientation), label); !c) return c;
  if (!(camera.fovy > 0.0f && std::isfinite(camera.fovy)) || (!camera.orthographic && !(camera.fovy < 180.0f))) {
    return std::unexpected(fmt::format("camera fovy should be {}: {} in {}",
                                       camera.orthographic ? "finite and positive" : "in (0, 180) degrees",
                                       debug(camera.fovy), label));
  }
  if (auto c = require_non_negative("camera znear", camera.znear, label); !c) return c;
  return require_non_negative("camera zfar", camera.zfar, label);
}

Checked check_site(const vsd::multibody::site::Site& site, const vsd::multibody::link::Link* link) {
  const std::string label = element_label("site", site.name, link);
  if (auto c = require_finite("site position", components(site.position), label); !c) return c;
  for (const float size : site.size) {
    if (!(size >= 0.0f && std::isfinite(size))) {
      return std::unexpected(fmt::format("site size should be finite and not negative: {} in {}",
                                         debug(std::span<const float>(site.size)), label));
    }
  }
  return {};
}

/// A geometry's contact distances, material and authored mass, each finite (its margin not negative).
Checked check_geom_physics(const vsd::multibody::geom::Geometry& geom, const vsd::multibody::link::Link* link) {
  const std::string label = element_label("geom", geom.name, link);
  const auto& material = geom.physics_material;
  const auto& inertial = geom.inertial;
  for (const Checked& c :
       {require_non_negative("geom margin", geom.margin, label), require_finite("geom gap", std::array{geom.gap}, label),
        require_finite("geom friction", material.friction, label),
        require_finite("geom density", std::array{material.density}, label),
        require_finite("geom force_mix", std::array{material.force_mix}, label),
        require_finite("geom mass", inertial.mass ? std::span<const float>(&*inertial.mass, 1) : std::span<const float>(),
                       label),
        require_finite("geom diag_inertia",
                       inertial.diag_inertia ? std::span<const float>(inertial.diag_inertia->data(), 3)
                                             : std::span<const float>(),
                       label)}) {
    if (!c) return c;
  }
  return {};
}

/// The cameras, sites and geometry margins of a link or, without one, of the world.
template <class Owner>
Checked check_held(const Owner& owner, const vsd::multibody::link::Link* link) {
  for (const auto& camera : owner.cameras) {
    if (auto c = check_camera(camera, link); !c) return c;
  }
  for (const auto& site : owner.sites) {
    if (auto c = check_site(site, link); !c) return c;
  }
  for (const auto& geom : owner.geoms) {
    if (auto c = check_geom_physics(geom, link); !c) return c;
  }
  return {};
}

Checked check_link(const vsd::multibody::link::Link& link) {
  const std::string label = element_label("link", link.name, nullptr);
  if (auto c = require_finite("gravcomp", std::array{link.gravcomp}, label); !c) return c;
  return check_held(link, &link);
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
  const std::string named = joint.name ? "joint " + label : label;
  // A friction loss is the magnitude of a friction force: the step bounds its impulse by it.
  if (auto c = require_non_negative("friction_loss", joint.friction_loss, named); !c) return c;
  if (auto c = require_non_negative("margin", joint.margin, named); !c) return c;
  if (!joint.spring_damper) return {};
  const std::array<float, 2> spring = std::visit([](const auto& coeff) { return coefficients(coeff); },
                                                 static_cast<const vsd::force::SpringDampCoeff::variant&>(
                                                     joint.spring_damper->coeff));
  if (auto c = require_finite("joint spring_damper", spring, named); !c) return c;
  return require_finite("joint spring_damper target_pos", std::array{joint.spring_damper->target_pos}, named);
}

Checked check_joints(const vsd::multibody::hierarchy::Hierarchy& hierarchy) {
  for (const auto& body : hierarchy.bodies) {
    if (!body.free) continue;
    const std::string label = body.free->name ? debug(*body.free->name) : std::string("unnamed free joint");
    if (!(body.free->armature >= 0.0f)) {
      return std::unexpected(
          fmt::format("armature should not be negative: {} in joint {}", debug(body.free->armature), label));
    }
    if (auto c = require_non_negative("friction_loss", body.free->friction_loss, "joint " + label); !c) return c;
  }
  auto links = hierarchy.iter_links();
  while (const vsd::multibody::link::Link* link = links.next()) {
    for (const auto& joint : link->joints) {
      if (auto checked = check_joint(joint, *link); !checked) return checked;
    }
    if (auto checked = check_link(*link); !checked) return checked;
  }
  return check_held(hierarchy, nullptr);
}

/// A position servo's gain is a stiffness: a negative one pushes away from the target.
Checked check_actuators(const std::vector<vsd::actuator::Actuator>& actuators) {
  for (std::size_t i = 0; i < actuators.size(); ++i) {
    const auto* position = std::get_if<vsd::actuator::Position>(&actuators[i].actuator_type);
    if (position == nullptr) continue;
    const std::string label = actuators[i].name ? fmt::format("actuator {}", debug(*actuators[i].name))
                                                : fmt::format("unnamed actuator #{}", i);
    if (auto c = require_non_negative("kp", position->param.kp, label); !c) return c;
  }
  return {};
}

std::string link_label(const vsd::multibody::link::Link& link, std::size_t index) {
  return link.name ? debug(*link.name) : fmt::format("#{}", index);
}

std::span<const float> coefficients(const Eigen::Quaternionf& q) { return {q.coeffs().data(), 4}; }

/// A pose as a record stores it: a finite translation, and a rotation (x, y, z, w, not
/// normalised) that is finite and non-zero, since it is normalised where it is used.
Checked check_pose(std::string_view kind, const Eigen::Vector3f& translation, std::string_view translation_field,
                   const Eigen::Quaternionf& rotation, std::string_view rotation_field, const std::string& owner) {
  if (!finite({translation.data(), 3})) {
    return std::unexpected(fmt::format("{} {} should be finite: {} in {}", kind, translation_field,
                                       debug(std::span<const float>(translation.data(), 3)), owner));
  }
  if (!finite(coefficients(rotation)) || !(rotation.squaredNorm() > 0.0f)) {
    return std::unexpected(fmt::format("{} {} should be finite and non-zero: {} in {}", kind, rotation_field,
                                       debug(coefficients(rotation)), owner));
  }
  return {};
}

/// The sizes a primitive's bounds and inertia need (half-sizes: radius, half length,
/// half extents, semi-axes): a capsule's half length may be 0, every other one is
/// positive. A primitive naming a mesh is fitted to it later, whatever its size.
Checked check_size(const vsd::multibody::geom::Geometry& geom, const std::string& label) {
  using vsd::multibody::geom::ShapeType;
  if (geom.mesh) return {};
  const auto& s = geom.size;
  const auto positive = [&](std::size_t k) { return std::isfinite(s[k]) && s[k] > 0.0f; };
  const char* rule = nullptr;
  switch (geom.shape) {
    case ShapeType::Sphere:
      if (!positive(0)) rule = "size[0] > 0";
      break;
    case ShapeType::Capsule:
      if (!positive(0) || !(std::isfinite(s[1]) && s[1] >= 0.0f)) rule = "size[0] > 0 and size[1] >= 0";
      break;
    case ShapeType::Cylinder:
      if (!positive(0) || !positive(1)) rule = "size[0] > 0 and size[1] > 0";
      break;
    case ShapeType::Box:
    case ShapeType::Ellipsoid:
      if (!positive(0) || !positive(1) || !positive(2)) rule = "every size > 0";
      break;
    default: break;
  }
  if (rule == nullptr) return {};
  return std::unexpected(fmt::format("geom size should be finite and positive: {} in {} (a {} needs {})",
                                     debug(std::span<const float>(s)), label,
                                     velkora_scene_descriptor::serde::debug_text(geom.shape), rule));
}

Checked check_geoms(const std::vector<vsd::multibody::geom::Geometry>& geoms, const std::string& owner) {
  for (std::size_t i = 0; i < geoms.size(); ++i) {
    const auto& geom = geoms[i];
    const std::string label = fmt::format("geom {} of {}", geom.name ? debug(*geom.name) : fmt::format("#{}", i), owner);
    if (auto checked = check_pose("geom", geom.position, "position", geom.orientation, "orientation", label); !checked) {
      return checked;
    }
    if (auto checked = check_size(geom, label); !checked) return checked;
  }
  return {};
}

/// The poses of a list of placed records (sites, cameras), each named "{kind} {name}
/// of {owner}" or "{kind} #{index} of {owner}".
template <class Placed>
Checked check_placed(std::string_view kind, const std::vector<Placed>& items, const std::string& owner) {
  for (std::size_t i = 0; i < items.size(); ++i) {
    const Placed& item = items[i];
    const std::string label =
        fmt::format("{} {} of {}", kind, item.name ? debug(*item.name) : fmt::format("#{}", i), owner);
    if (auto checked = check_pose(kind, item.position, "position", item.orientation, "orientation", label); !checked) {
      return checked;
    }
  }
  return {};
}

/// Every link's pose in its parent and the poses of its geometries, sites and cameras; a link
/// without a name is "#{index}" in walk order.
Checked check_poses(const vsd::multibody::hierarchy::Hierarchy& hierarchy) {
  if (auto checked = check_geoms(hierarchy.geoms, "the world"); !checked) return checked;
  if (auto checked = check_placed("site", hierarchy.sites, "the world"); !checked) return checked;
  if (auto checked = check_placed("camera", hierarchy.cameras, "the world"); !checked) return checked;
  auto links = hierarchy.iter_links();
  std::size_t index = 0;
  while (const vsd::multibody::link::Link* link = links.next()) {
    const std::string label = "link " + link_label(*link, index++);
    if (auto checked = check_pose("link", link->local_translation, "local_translation", link->local_rotation,
                                  "local_rotation", label);
        !checked) {
      return checked;
    }
    if (auto checked = check_geoms(link->geoms, label); !checked) return checked;
    if (auto checked = check_placed("site", link->sites, label); !checked) return checked;
    if (auto checked = check_placed("camera", link->cameras, label); !checked) return checked;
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
  if (std::isinf(option.constraint_solver_tolerance)) {
    return std::unexpected(std::string("Solver tolerance must be finite."));
  }
  if (option.constraint_solver_iterations == 0) {
    return std::unexpected(std::string("Max iterations must be greater than zero."));
  }
  // A margin is a distance and a friction coefficient a ratio of forces: neither is
  // negative, and a non-finite one turns every contact's row non-finite.
  if (option.override_contact_margin && !(*option.override_contact_margin >= 0.0f &&
                                          std::isfinite(*option.override_contact_margin))) {
    return std::unexpected(fmt::format("option override_contact_margin should be finite and not negative: {}",
                                       debug(*option.override_contact_margin)));
  }
  if (option.override_friction) {
    for (const float f : *option.override_friction) {
      if (f >= 0.0f && std::isfinite(f)) continue;
      return std::unexpected(fmt::format("option override_friction should be finite and not negative: {}",
                                         debug(std::span<const float>(*option.override_friction))));
    }
  }
  return {};
}

std::string keyframe_label(const vsd::keyframe::Keyframe& keyframe, std::size_t index) {
  return keyframe.name ? debug(*keyframe.name) : fmt::format("#{}", index);
}

/// A keyframe sets the frame counter to time / timestep (in single precision): its (finite)
/// time gives a count the 32-bit counter holds, below 2^32. (A timestep the options refuse
/// bounds nothing here.)
Checked require_time(float time, float timestep, const std::string& label) {
  constexpr float kCounterEnd = 4294967296.0f;
  const bool counted = !(timestep > 0.0f) || time / timestep < kCounterEnd;
  if (time >= 0.0f && counted) return {};
  return std::unexpected(fmt::format(
      "keyframe time should be in [0, (2^32 - 1) * timestep] (the frame counter's range; timestep {}): {} in {}",
      tarven_utils::text::display(timestep), debug(time), label));
}

/// The lists of a keyframe are numbers a state can hold, and its controls are one per
/// actuator, as the MJCF reader asks of a key.
Checked check_keyframe_values(const vsd::World& world) {
  for (std::size_t i = 0; i < world.keyframes.size(); ++i) {
    const vsd::keyframe::Keyframe& k = world.keyframes[i];
    const std::string label = fmt::format("keyframe {}", keyframe_label(k, i));
    if (k.time) {
      if (auto c = require_finite("keyframe time", std::array{*k.time}, label); !c) return c;
      if (auto c = require_time(*k.time, world.simulate_option.timestep, label); !c) return c;
    }
    if (auto c = require_finite("keyframe dof_pos", k.dof_pos, label); !c) return c;
    if (auto c = require_finite("keyframe dof_vel", k.dof_vel, label); !c) return c;
    if (auto c = require_finite("keyframe ctrl", k.ctrl, label); !c) return c;
    if (!k.ctrl.empty() && k.ctrl.size() != world.actuators.size()) {
      return std::unexpected(fmt::format("Keyframe {} has {} ctrl values but the scene has {} actuators",
                                         keyframe_label(k, i), k.ctrl.size(), world.actuators.size()));
    }
  }
  return {};
}

}  // namespace

Checked check_world_values(const vsd::World& world) {
  if (auto checked = check_poses(world.hierarchy); !checked) return checked;
  if (auto checked = check_joints(world.hierarchy); !checked) return checked;
  if (auto checked = check_actuators(world.actuators); !checked) return checked;
  if (auto checked = check_keyframe_values(world); !checked) return checked;
  if (auto checked = check_options(world.simulate_option); !checked) return checked;
  return check_force_element_values(world);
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
