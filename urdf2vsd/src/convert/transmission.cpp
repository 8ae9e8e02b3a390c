/*
 * Turns URDF transmissions into scene actuators and gives default motors to joints that no
 * transmission names. lower_actuators first validates the whole list through prepare, then finds
 * joints targeted more than once, then emits actuators, and last adds the motors. Malformed input
 * stops everything with an error, while a well-formed transmission that cannot be driven only
 * yields a warning and no actuator. Actuator names seen on the way are collected so that generated
 * motor names avoid them.
 */
#include "urdf2vsd/convert/transmission.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <utility>

#include <fmt/core.h>
#include <fmt/ranges.h>
#include <tarven_utils/text.hpp>

namespace urdf2vsd::convert::transmission {

namespace vsd = velkora_scene_descriptor;
using vsd::actuator::Actuator;
using Error = std::unexpected<std::string>;

namespace {

constexpr const char* simple_transmission = "transmission_interface/SimpleTransmission";

// An empty text counts as blank too, since the search then finds nothing and returns npos.
bool is_blank(std::string_view text) {
  return text.find_first_not_of(" \t\n\r\f\v") == std::string_view::npos;
}

// For messages only: lookups and name checks use the raw name, so the placeholder never takes part
// in matching.
std::string shown(const std::string& name) { return is_blank(name) ? "<empty>" : name; }

std::vector<std::string> joint_names(const urdf::Transmission& t) {
  std::vector<std::string> names;
  for (const auto& joint : t.joints) names.push_back(shown(joint.name));
  return names;
}

std::vector<std::string> actuator_names(const urdf::Transmission& t) {
  std::vector<std::string> names;
  for (const auto& actuator : t.actuators) names.push_back(shown(actuator.name));
  return names;
}

// These types move along or about one axis, so a single gear value is enough to drive them. The
// other types end in a warning instead of an actuator.
bool is_single_dof(urdf::JointType type) {
  return type == urdf::JointType::Revolute || type == urdf::JointType::Continuous ||
         type == urdf::JointType::Prismatic;
}

/// An accepted simple transmission, or (when `joint` is null) one of unsupported type.
struct Prepared {
  // The pointers refer to elements of the vectors passed to lower_actuators and are good only
  // while those stay unchanged. When joint is null, actuator is null as well, so joint has to be
  // tested first.
  const urdf::Transmission* transmission = nullptr;
  std::vector<std::string> interfaces;
  const urdf::Joint* joint = nullptr;
  const urdf::TransmissionActuator* actuator = nullptr;
  float gear = 1.0f;
};

/// The reduction in single precision; zero, non-finite or vanishing values are refused.
std::expected<float, std::string> reduction_of(const std::string& context, const urdf::TransmissionActuator& actuator) {
  if (!actuator.mechanical_reduction) {
    return Error(fmt::format("{} actuator `{}` is missing mechanicalReduction", context, actuator.name));
  }
  const double value = *actuator.mechanical_reduction;
  const float single = static_cast<float>(value);
  // Tested both before and after narrowing, because a value can be lost on the way: 1e-60 is
  // non-zero as a double but becomes 0 as a float, and a gear of 0 would transmit nothing.
  // Negative reductions pass and keep their sign.
  if (value == 0.0 || !std::isfinite(value) || single == 0.0f || !std::isfinite(single)) {
    return Error(fmt::format(
        "{} actuator `{}` has invalid mechanicalReduction `{}`; reduction must be finite and non-zero at simulation "
        "precision",
        context, actuator.name, tarven_utils::text::display(value)));
  }
  return single;
}

// On success the optional is always filled, which lets the caller dereference twice. An
// unsupported type is told apart by a null joint, not by an empty optional.
std::expected<std::optional<Prepared>, std::string> prepare(
    const urdf::Transmission& t, const std::map<std::string, const urdf::Joint*>& joints_by_name,
    const std::set<std::string>& compiled_joint_names, std::set<std::string>& used_actuator_names) {
  const std::string context = transmission_source_context(t);
  if (is_blank(t.name)) return Error(fmt::format("{} is missing a non-empty transmission name", context));
  std::vector<const urdf::Joint*> targets;
  for (const auto& reference : t.joints) {
    if (is_blank(reference.name)) return Error(fmt::format("{} contains a joint reference with an empty name", context));
    // References are resolved before the type is looked at, so an unknown joint is an error even
    // in a transmission of unsupported type.
    auto joint = find_referenced_joint(joints_by_name, t, reference.name);
    if (!joint) return Error(joint.error());
    targets.push_back(*joint);
  }
  for (const auto& actuator : t.actuators) {
    if (is_blank(actuator.name)) return Error(fmt::format("{} contains an actuator with an empty name", context));
    // Names are reserved even if the transmission later yields no actuator, so a generated motor
    // cannot take a name that the file uses. A repeat is not reported here; lower_actuators checks
    // that for emitted actuators only.
    used_actuator_names.insert(actuator.name);
  }
  if (t.type != simple_transmission) return std::optional<Prepared>(Prepared{&t, {}, nullptr, nullptr, 1.0f});
  // The exact count is also what makes the calls to front() valid, both below and later in
  // choose_interface.
  if (t.joints.size() != 1 || t.actuators.size() != 1) {
    return Error(fmt::format("{} expected exactly 1 joint and 1 actuator, found {} joints and {} actuators", context,
                             t.joints.size(), t.actuators.size()));
  }
  auto gear = reduction_of(context, t.actuators.front());
  if (!gear) return Error(gear.error());
  const urdf::Joint* joint = targets.front();
  // Targets with no axis, several axes or a mimic rule pass here on purpose, because
  // lower_actuators answers them with a warning. A drivable joint that is missing from the
  // compiled set is an error, since the actuator would point at nothing.
  if (is_single_dof(joint->type) && !joint->mimic && !compiled_joint_names.contains(joint->name)) {
    return Error(fmt::format("{} targets joint `{}` which is absent from the compiled hierarchy", context, joint->name));
  }
  return std::optional<Prepared>(Prepared{&t, transmission_interfaces(t), joint, &t.actuators.front(), *gear});
}

/// "Position" for a position interface, "Velocity" for a velocity one, else a motor.
vsd::actuator::ActuatorType actuator_type_for(const std::optional<std::string>& interface) {
  if (!interface) return vsd::actuator::Motor{};
  // Only the part after the last slash counts, so hardware_interface/PositionJointInterface and
  // plain PositionJointInterface both give a position actuator. Without a slash the whole text is
  // compared, and a name that matches neither case, such as EffortJointInterface, ends as a motor.
  const std::size_t slash = interface->rfind('/');
  const std::string_view last =
      slash == std::string::npos ? std::string_view(*interface) : std::string_view(*interface).substr(slash + 1);
  if (last == "PositionJointInterface") {
    return vsd::actuator::Position{vsd::actuator::PositionParam{1.0f, 0.0f, vsd::actuator::DampingType::Kv, 0.0f}};
  }
  if (last == "VelocityJointInterface") return vsd::actuator::Velocity{1.0f};
  return vsd::actuator::Motor{};
}

/// The hardware interface the actuator follows, with the warnings its choice raises.
std::optional<std::string> choose_interface(const std::string& context, const Prepared& p,
                                            std::vector<std::string>& warnings) {
  // Expects an accepted transmission: actuator must not be null and the joint list must hold its
  // one entry. The joint's first interface wins, then the actuator's first, and with neither the
  // result is empty, which actuator_type_for turns into a motor.
  const auto& joint_side = p.transmission->joints.front();
  const auto& actuator_side = *p.actuator;
  const auto& joint_list = joint_side.hardware_interfaces;
  const auto& actuator_list = actuator_side.hardware_interfaces;
  if (joint_list.size() > 1) {
    warnings.push_back(fmt::format("{}: joint `{}` declares multiple hardwareInterface entries [{}]; first entry `{}` is used",
                                   context, joint_side.name, quoted_hardware_interfaces(joint_list), joint_list.front()));
  }
  if (actuator_list.size() > 1) {
    warnings.push_back(fmt::format(
        "{}: actuator `{}` declares multiple hardwareInterface entries [{}]; first entry `{}` is used", context,
        actuator_side.name, quoted_hardware_interfaces(actuator_list), actuator_list.front()));
  }
  // Only the first entries are compared, as whole strings. A prefixed and an unprefixed spelling
  // of one interface therefore raise this warning although they lead to the same actuator type.
  if (!joint_list.empty() && !actuator_list.empty() && joint_list.front() != actuator_list.front()) {
    warnings.push_back(fmt::format(
        "{}: joint `{}` first hardwareInterface `{}` conflicts with actuator `{}` first hardwareInterface `{}`; "
        "joint-side declaration takes precedence",
        context, joint_side.name, joint_list.front(), actuator_side.name, actuator_list.front()));
  }
  if (!joint_list.empty()) return joint_list.front();
  if (!actuator_list.empty()) {
    warnings.push_back(fmt::format(
        "{}: joint `{}` declares no hardwareInterface; actuator `{}` first hardwareInterface `{}` is used only for "
        "ROS 1 legacy compatibility",
        context, joint_side.name, actuator_side.name, actuator_list.front()));
    return actuator_list.front();
  }
  return std::nullopt;
}

// A single-DoF joint needs one factor, which goes into the first slot; the other five stay zero.
std::array<float, 6> gear_of(float value) { return {value, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}; }

/// Warnings for joints that two or more accepted simple transmissions target.
std::map<std::string, std::string> ambiguity_messages(const std::vector<Prepared>& prepared) {
  // Holds pointers into prepared, which must not grow while they are in use. Entries of
  // unsupported type have no joint and do not count, so one simple and one unsupported
  // transmission on the same joint are not ambiguous.
  std::map<std::string, std::vector<const Prepared*>> by_joint;
  for (const auto& p : prepared) {
    if (p.joint) by_joint[p.joint->name].push_back(&p);
  }
  std::map<std::string, std::string> messages;
  for (const auto& [joint, list] : by_joint) {
    if (list.size() < 2) continue;
    std::vector<std::string> entries;
    for (const Prepared* p : list) {
      entries.push_back(fmt::format("`{}` (type `{}`, actuator `{}`, interfaces [{}])", p->transmission->name,
                                    p->transmission->type, p->actuator->name, fmt::join(p->interfaces, ", ")));
    }
    messages[joint] = fmt::format(
        "URDF SimpleTransmissions [{}] all target joint `{}`; the target is ambiguous, so no actuator was generated",
        fmt::join(entries, ", "), joint);
  }
  return messages;
}

}  // namespace

std::expected<const urdf::Joint*, std::string> find_referenced_joint(
    const std::map<std::string, const urdf::Joint*>& joints_by_name, const urdf::Transmission& transmission,
    const std::string& reference) {
  const auto found = joints_by_name.find(reference);
  if (found == joints_by_name.end()) {
    return Error(fmt::format("{} has unknown joint reference `{}`", transmission_source_context(transmission), reference));
  }
  return found->second;
}

// Keeps the order of first appearance, joint side before actuator side: joint entries A, B and
// actuator entries B, C give A, B, C.
std::vector<std::string> transmission_interfaces(const urdf::Transmission& transmission) {
  std::vector<std::string> interfaces;
  const auto add = [&](const std::vector<std::string>& list) {
    for (const auto& entry : list) {
      if (std::find(interfaces.begin(), interfaces.end(), entry) == interfaces.end()) interfaces.push_back(entry);
    }
  };
  for (const auto& joint : transmission.joints) add(joint.hardware_interfaces);
  for (const auto& actuator : transmission.actuators) add(actuator.hardware_interfaces);
  return interfaces;
}

std::string quoted_hardware_interfaces(const std::vector<std::string>& interfaces) {
  std::vector<std::string> quoted;
  for (const auto& entry : interfaces) quoted.push_back(fmt::format("`{}`", entry));
  return fmt::format("{}", fmt::join(quoted, ", "));
}

// Has to cope with transmissions that are not yet validated, because prepare builds this context
// before its first check. Blank names are shown by a placeholder and empty lists as empty
// brackets.
std::string transmission_source_context(const urdf::Transmission& t) {
  return fmt::format("URDF transmission `{}` (type `{}`, joints: [{}], actuators: [{}], interfaces: [{}])",
                     shown(t.name), t.type, fmt::join(joint_names(t), ", "), fmt::join(actuator_names(t), ", "),
                     fmt::join(transmission_interfaces(t), ", "));
}

std::expected<LoweredActuators, std::string> lower_actuators(const std::vector<urdf::Joint>& joints,
                                                            const std::vector<urdf::Transmission>& transmissions,
                                                            const std::set<std::string>& compiled_joint_names) {
  std::map<std::string, const urdf::Joint*> joints_by_name;
  for (const auto& joint : joints) {
    // emplace keeps the first joint and reports a repeat. Duplicates are refused because
    // references are by name and could not tell two such joints apart.
    if (!joints_by_name.emplace(joint.name, &joint).second) {
      return Error(fmt::format("URDF joint name `{}` is duplicated at line: {}", joint.name, joint.line));
    }
  }
  // Collects the references of all transmissions, whatever their type. A joint named by one that
  // ends up without an actuator therefore gets no default motor either.
  std::set<std::string> referenced;
  for (const auto& t : transmissions) {
    for (const auto& reference : t.joints) referenced.insert(reference.name);
  }

  std::set<std::string> used_names;
  std::vector<Prepared> prepared;
  // The whole list is prepared before the first actuator is emitted: ambiguity shows only when all
  // targets are known, and motor names depend on the complete set of used names.
  for (const auto& t : transmissions) {
    auto p = prepare(t, joints_by_name, compiled_joint_names, used_names);
    if (!p) return Error(fmt::format("{} at line: {}", p.error(), t.line));
    prepared.push_back(std::move(**p));
  }

  LoweredActuators out;
  // Not const, because a message is emptied in place once it has been reported.
  std::map<std::string, std::string> ambiguous = ambiguity_messages(prepared);
  std::map<std::string, std::string> emitted_from;  // actuator name -> context of its transmission
  for (const auto& p : prepared) {
    const urdf::Transmission& t = *p.transmission;
    if (!p.joint) {
      out.warnings.push_back(fmt::format(
          "URDF transmission `{}` has unsupported type `{}` (joints: [{}], actuators: [{}], interfaces: [{}]); no "
          "actuator was generated",
          shown(t.name), t.type, fmt::join(joint_names(t), ", "), fmt::join(actuator_names(t), ", "),
          fmt::join(transmission_interfaces(t), ", ")));
      continue;
    }
    const std::string context = transmission_source_context(t);
    // Comes before the checks on joint type and mimic, so two transmissions on one fixed joint
    // give the ambiguity warning and not two warnings about zero DoF.
    if (const auto found = ambiguous.find(p.joint->name); found != ambiguous.end()) {
      // Reported once, where the joint's first transmission stands.
      if (!found->second.empty()) out.warnings.push_back(std::exchange(found->second, std::string()));
      continue;
    }
    // The continue statements inside the switch move on to the next transmission. Only the
    // single-DoF types reach the break and the code below.
    switch (p.joint->type) {
      case urdf::JointType::Fixed:
        out.warnings.push_back(fmt::format("{} targets Fixed joint `{}`, which has zero DoF; no actuator was generated",
                                           context, p.joint->name));
        continue;
      case urdf::JointType::Floating:
      case urdf::JointType::Planar:
      case urdf::JointType::Spherical:
        out.warnings.push_back(fmt::format(
            "{} targets {} multi-DoF joint `{}`; an explicit axis or gear mapping is required, so no actuator was "
            "generated",
            context, urdf::type_name(p.joint->type), p.joint->name));
        continue;
      default: break;
    }
    if (p.joint->mimic) {
      out.warnings.push_back(
          fmt::format("{} targets mimic follower joint `{}`; no actuator was generated", context, p.joint->name));
      continue;
    }
    // Only transmissions that got this far take part, so a name may repeat among skipped ones. The
    // stored context lets the error name both sources.
    const auto [first, inserted] = emitted_from.emplace(p.actuator->name, context);
    if (!inserted) {
      return Error(fmt::format(
          "URDF actuator name `{}` is duplicated in emitted transmissions: first source {}; current source {} at line: {}",
          p.actuator->name, first->second, context, t.line));
    }
    Actuator actuator;
    actuator.name = p.actuator->name;
    actuator.target = vsd::actuator::JointTarget{p.joint->name};
    // The interface is chosen only now, so its warnings appear only for transmissions that do
    // yield an actuator.
    actuator.actuator_type = actuator_type_for(choose_interface(context, p, out.warnings));
    actuator.gear = gear_of(p.gear);
    out.actuators.push_back(std::move(actuator));
  }

  // With an empty set no default motors are made; otherwise each single-DoF joint that was
  // compiled, is not a mimic follower and is named by no transmission gets one.
  if (!compiled_joint_names.empty()) {
    for (const auto& joint : joints) {
      if (!is_single_dof(joint.type) || joint.mimic || !compiled_joint_names.contains(joint.name) ||
          referenced.contains(joint.name)) {
        continue;
      }
      std::string name = joint.name + "_motor";
      // Counting starts at 2: if elbow_motor is taken, joint elbow gets elbow_motor_2, then
      // elbow_motor_3, until a name is free.
      for (std::uint64_t suffix = 2; used_names.contains(name); ++suffix) name = fmt::format("{}_motor_{}", joint.name, suffix);
      used_names.insert(name);
      Actuator motor;
      motor.name = name;
      motor.target = vsd::actuator::JointTarget{joint.name};
      motor.actuator_type = vsd::actuator::Motor{};
      // No reduction is declared for these joints, so the gear is 1 and the control value passes
      // through unscaled.
      motor.gear = gear_of(1.0f);
      out.actuators.push_back(std::move(motor));
    }
  }
  return out;
}

}  // namespace urdf2vsd::convert::transmission
