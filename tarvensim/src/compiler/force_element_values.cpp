/*
 * Checks the numbers of a scene's actuators, equality constraints, tendons and simulation options,
 * and returns a message for the first one that is refused. Each kind of element has a function
 * that walks its list, builds a label for the element and passes its values, flattened into small
 * arrays, to `require_finite` or, for limits that may be open, to `require_range`. `first_failure`
 * joins the results, so the order in which checks are written decides which message the caller
 * sees. Nothing in the scene is changed.
 */
#include "force_element_values.hpp"

#include "require_finite.hpp"

#include <array>
#include <cmath>
#include <span>
#include <variant>

#include <fmt/format.h>

#include "tarven_utils/text.hpp"

namespace tarvensim::compiler {

// Named, so that a unity build keeps these apart from the other value checks.
namespace force_elements {
namespace {

namespace vsd = velkora_scene_descriptor;
using Checked = std::expected<void, std::string>;
using tarven_utils::text::debug;

/// A range bound at ±infinity leaves that side open; NaN bounds nothing and is refused.
Checked require_range(std::string_view what, const std::optional<vsd::physics::Range>& range, const std::string& label) {
  // Tests for NaN and not for finiteness, so an open side gets through: {-infinity, 5} passes,
  // {NaN, 5} is refused, and an absent range passes.
  if (!range || !(std::isnan(range->lower) || std::isnan(range->upper))) return {};
  const std::array bounds{range->lower, range->upper};
  return std::unexpected(fmt::format("{} should be finite or infinite, not NaN: {} in {}", what,
                                     debug(std::span<const float>(bounds)), label));
}

/// The first failure of `checks`, in order.
Checked first_failure(std::initializer_list<Checked> checks) {
  // The caller's braces evaluate every check before this loop starts, so a failure does not stop
  // the later ones from running. A check that is valid only after another has passed must not
  // share a list with it; it needs an early return between them, as in `check_connect`.
  for (const Checked& c : checks) {
    if (!c) return c;
  }
  return {};
}

// These overloads return arrays by value. Such a temporary lives until the end of the full
// expression that calls `require_finite`, so it may be viewed there but not kept as a span beyond
// it.
std::array<float, 2> values(const vsd::force::StiffnessDamping& s) { return {s.k, s.d}; }
std::array<float, 5> values(const vsd::force::Impedance& i) { return {i.d0, i.dmax, i.width, i.middle, i.power}; }
std::array<float, 2> values(const vsd::force::ImpedanceDamping& i) { return {i.damping, i.impedance}; }
std::array<float, 3> values(const Eigen::Vector3f& v) { return {v.x(), v.y(), v.z()}; }

Checked check_impedance_spring(std::string_view kind, const vsd::force::ImpedanceSpring& spring, const std::string& label) {
  return first_failure({require_finite(fmt::format("{} spring", kind), values(spring.spring), label),
                        require_finite(fmt::format("{} impedance", kind), values(spring.impedance), label)});
}

/// "{kind} \"name\"", else "unnamed {kind} #{index}".
std::string label_of(std::string_view kind, const std::optional<std::string>& name, std::size_t index) {
  // The index is the position in the element's own list, from 0 and counting named elements too: a
  // nameless tendon in third place becomes "unnamed tendon #2".
  return name ? fmt::format("{} {}", kind, debug(*name)) : fmt::format("unnamed {} #{}", kind, index);
}

/// The gains and parameters of each kind of actuator.
struct ActuatorTypeValues {
  // Refers to the caller's string, which has to outlive the visit.
  const std::string& label;
  Checked operator()(const vsd::actuator::General& g) const {
    // `actrange` alone goes through `require_range`, since an activation range may be open on a
    // side while the parameter arrays must be finite.
    return first_failure({require_finite("actuator dynprm", g.param.dynprm, label),
                          require_finite("actuator gainprm", g.param.gainprm, label),
                          require_finite("actuator biasprm", g.param.biasprm, label),
                          require_range("actuator actrange", g.param.actrange, label)});
  }
  // Adds no check of its own, but `std::visit` needs an overload for this alternative to compile.
  Checked operator()(const vsd::actuator::Motor&) const { return {}; }
  Checked operator()(const vsd::actuator::Position& p) const {
    return first_failure({require_finite("actuator damping_value", std::array{p.param.damping_value}, label),
                          require_finite("actuator timeconst", std::array{p.param.timeconst}, label)});
  }
  Checked operator()(const vsd::actuator::Velocity& v) const {
    return require_finite("actuator kv", std::array{v.kv}, label);
  }
  Checked operator()(const vsd::actuator::Adhesion& a) const {
    return require_finite("actuator gain", std::array{a.gain}, label);
  }
};

Checked check_actuators(const std::vector<vsd::actuator::Actuator>& actuators) {
  for (std::size_t i = 0; i < actuators.size(); ++i) {
    const vsd::actuator::Actuator& actuator = actuators[i];
    const std::string label = label_of("actuator", actuator.name, i);
    // Fields common to all actuators come before those of the type, so an actuator with a bad gear
    // and a bad gain reports the gear.
    if (auto c = first_failure({require_finite("actuator gear", actuator.gear, label),
                                require_range("actuator ctrlrange", actuator.ctrlrange, label),
                                require_range("actuator forcerange", actuator.forcerange, label)});
        !c) {
      return c;
    }
    // The cast reaches the variant that `ActuatorType` builds on, so that the visitor is applied
    // to the plain variant.
    const auto& type = static_cast<const vsd::actuator::ActuatorType::variant&>(actuator.actuator_type);
    if (auto c = std::visit(ActuatorTypeValues{label}, type); !c) return c;
  }
  return {};
}

Checked check_connect(const vsd::constraint::EqualityConnect& connect, const std::string& label) {
  if (auto c = check_impedance_spring("equality connect", connect.spring, label); !c) return c;
  // Only a link anchor carries a point to check; for another form of connect the spring check
  // above is all.
  const auto* anchored = std::get_if<vsd::constraint::ConnectLinkAnchor>(&connect.connect_type);
  if (anchored == nullptr) return {};
  return require_finite("equality connect anchor", values(anchored->anchor), label);
}

Checked check_weld(const vsd::constraint::EqualityWeld& weld, const std::string& label) {
  if (auto c = check_impedance_spring("equality weld", weld.spring, label); !c) return c;
  if (const auto* pair = std::get_if<vsd::constraint::WeldSitePair>(&weld.weld_type)) {
    return require_finite("equality weld torque_scale", std::array{pair->torque_scale}, label);
  }
  // Relies on a weld being either a site pair or a link anchor; `std::get` throws
  // `std::bad_variant_access` for anything else.
  const auto& anchored = std::get<vsd::constraint::WeldLinkAnchor>(weld.weld_type);
  // An absent `relative_pose` becomes an empty span, which holds no number to refuse. Both
  // branches are spelled as spans because the conditional needs one common type.
  return first_failure(
      {require_finite("equality weld anchor", values(anchored.anchor), label),
       require_finite("equality weld relative_pose",
                      anchored.relative_pose ? std::span<const float>(*anchored.relative_pose) : std::span<const float>(),
                      label),
       require_finite("equality weld torque_scale", std::array{anchored.torque_scale}, label)});
}

Checked check_equalities(const vsd::constraint::EqualityConstraintSet& set) {
  // Each of the three lists numbers its elements from 0 again, and the word in the label tells
  // them apart: "unnamed connect #0" and "unnamed weld #0" can both occur.
  for (std::size_t i = 0; i < set.connects.size(); ++i) {
    if (auto c = check_connect(set.connects[i], label_of("connect", set.connects[i].name, i)); !c) return c;
  }
  for (std::size_t i = 0; i < set.welds.size(); ++i) {
    if (auto c = check_weld(set.welds[i], label_of("weld", set.welds[i].name, i)); !c) return c;
  }
  for (std::size_t i = 0; i < set.joints.size(); ++i) {
    const vsd::constraint::EqualityJoint& joint = set.joints[i];
    const std::string label = label_of("joint coupling", joint.name, i);
    if (auto c = first_failure({check_impedance_spring("equality joint", joint.spring, label),
                                require_finite("equality joint polycoeff", joint.polycoeff, label)});
        !c) {
      return c;
    }
  }
  return {};
}

/// An authored rest length is a length: finite, as are both ends of a rest interval.
Checked check_rest_length(const vsd::tendon::SpringLengthType& length, const std::string& label) {
  if (const auto* fixed = std::get_if<vsd::tendon::Fixed>(&length)) {
    return require_finite("tendon spring_length", std::array{fixed->value}, label);
  }
  // Unlike a limit in `require_range`, an interval with an infinite end is refused here.
  if (const auto* range = std::get_if<vsd::tendon::RestRange>(&length)) {
    return require_finite("tendon spring_length", std::array{range->value.lower, range->value.upper}, label);
  }
  // A length given in neither form has no authored number to check.
  return {};
}

Checked check_tendons(const vsd::tendon::TendonSet& set) {
  for (std::size_t i = 0; i < set.joint_tendons.size(); ++i) {
    const vsd::tendon::JointTendon& tendon = set.joint_tendons[i];
    const std::string label = label_of("tendon", tendon.name, i);
    // The label names the tendon, not the joint, so the message does not say which of its nodes
    // has the bad weight.
    for (const auto& node : tendon.joints) {
      if (auto c = require_finite("tendon joint weight", std::array{node.weight}, label); !c) return c;
    }
    // A tendon without a spring is checked as two zeros, which are finite and pass.
    if (auto c = first_failure(
            {require_range("tendon limit", tendon.limit, label),
             check_impedance_spring("tendon limit_force", tendon.limit_force, label),
             require_finite("tendon spring", tendon.spring ? values(*tendon.spring) : std::array<float, 2>{}, label),
             check_rest_length(tendon.spring_length, label),
             require_finite("tendon frictionloss", std::array{tendon.frictionloss}, label),
             require_finite("tendon friction_damping", values(tendon.friction_damping), label)});
        !c) {
      return c;
    }
  }
  return {};
}

/// The global contact-force model, each of its numbers finite.
struct ForceOverrideValues {
  static constexpr std::string_view kWhat = "option override_contact_force";
  const std::string& label;
  Checked operator()(const vsd::force::Hard& hard) const {
    return require_finite(kWhat, std::array{hard.bounciness, hard.erp}, label);
  }
  Checked operator()(const vsd::force::ForceSpring& spring) const { return require_finite(kWhat, values(spring.value), label); }
  Checked operator()(const vsd::force::AccelerationSpring& spring) const {
    return require_finite(kWhat, values(spring.value), label);
  }
  // Either half of the override may be absent; zeros take its place in the check only, and the
  // option itself stays absent.
  Checked operator()(const vsd::physics::ImpedanceOverride& o) const {
    return first_failure({require_finite(kWhat, o.spring ? values(*o.spring) : std::array<float, 2>{}, label),
                          require_finite(kWhat, o.impedance ? values(*o.impedance) : std::array<float, 5>{}, label)});
  }
};

/// The contact-force override and the convex decomposition's tolerances.
Checked check_options(const vsd::physics::SimulateOption& option) {
  static const std::string label = "the simulation options";
  const vsd::coacd::CoACDConfig& coacd = option.coacd_strategy;
  const std::array tolerances{coacd.threshold, coacd.extrude_margin};
  // Comes before the test for an override, whose early return would otherwise skip the tolerances
  // in scenes that have none.
  if (auto c = require_finite<double>("option coacd_strategy threshold and extrude_margin", tolerances, label); !c) {
    return c;
  }
  if (!option.override_contact_force) return {};
  const auto& model = static_cast<const vsd::physics::ForceOverride::variant&>(*option.override_contact_force);
  return std::visit(ForceOverrideValues{label}, model);
}

}  // namespace
}  // namespace force_elements

std::expected<void, std::string> check_force_element_values(const velkora_scene_descriptor::World& world) {
  using namespace force_elements;
  // All four groups are checked even when the first fails, and the earliest in this order is
  // reported: with a bad actuator and a bad tendon, the message is about the actuator.
  return first_failure({check_actuators(world.actuators), check_equalities(world.equality_constraint_set),
                        check_tendons(world.tendon_set), check_options(world.simulate_option)});
}

}  // namespace tarvensim::compiler
