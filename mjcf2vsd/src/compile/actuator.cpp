/*
 * Converts the actuator elements of all sections into engine actuators, in document order.
 * compile_declared visits each element and picks the compile overload for its kind; that overload
 * settles the kind's own parameters, finds the driven target and lets ranges_and_gear fill in the
 * shared fields. An element ends in one of three ways: an actuator, an empty optional after a
 * logged warning when the engine has no counterpart, or an error that stops the whole compile. The
 * context is only read, so its joint and tendon tables must be complete before the first call.
 */
#include "mjcf2vsd/compile/actuator.hpp"

#include <cmath>

#include <fmt/core.h>

#include "tarven_log/log.hpp"
#include "tarven_utils/text.hpp"

namespace mjcf2vsd::compile::actuator {

namespace vsd = velkora_scene_descriptor::actuator;
namespace physics = velkora_scene_descriptor::physics;
namespace model = mjcf_parser::model;
using common::Result;

namespace {

constexpr std::string_view TARGET = "mjcf2vsd::compile::actuator";

// Serves messages only; the actuator itself keeps its optional name, so the placeholder never
// reaches the output.
std::string display_name(const std::optional<std::string>& name) { return name.value_or("<unnamed>"); }

std::string plain(float value) { return tarven_utils::text::display(value); }

/// Gear: the written values, completed from (1, 0, 0, 0, 0, 0) after the last written
/// one, exactly six values.
std::array<float, 6> full_gear(const std::optional<std::vector<float>>& written) {
  // A gear written as "5" gives (5, 0, 0, 0, 0, 0), and "0 2" gives (0, 2, 0, 0, 0, 0). Values
  // past the sixth are cut off by the min, which also keeps the copy inside the array.
  std::array<float, 6> gear{1, 0, 0, 0, 0, 0};
  if (written) std::copy_n(written->begin(), std::min<std::size_t>(6, written->size()), gear.begin());
  return gear;
}

/// Joint (a free joint of a top-level body drives the floating base), else tendon.
std::optional<vsd::ActuatorTarget> transmission(const std::optional<std::string>& joint,
                                                const std::optional<std::string>& tendon,
                                                const context::ActuatorContext& context) {
  // The joint wins when both a joint and a tendon are named. The name is only compared with the
  // free joints; whether the joint exists is not checked here. An empty result means that neither
  // was written.
  if (joint) {
    if (context.free_joint_names.contains(*joint)) return vsd::FloatingBase{*joint};
    return vsd::JointTarget{*joint};
  }
  if (tendon) return vsd::TendonTarget{*tendon};
  return std::nullopt;
}

/// Control range, force range and gear of any kind, written into `out`.
template <class Element>
Result<void> ranges_and_gear(const Element& element, std::optional<std::array<float, 2>> ctrlrange,
                             const context::ActuatorContext& context, VsdActuator& out) {
  // The control range comes in as a parameter instead of being read from the element, because a
  // position actuator may pass one inherited from its target. The fields of out are assigned only
  // after both ranges have passed, so a failure leaves it unchanged.
  const bool auto_limits = context.options.auto_limits;
  auto ctrl = common::obtain_range(element.ctrllimited.value_or(model::LimitedType::Auto), ctrlrange, auto_limits,
                                   "ctrl");
  if (!ctrl) return std::unexpected(std::move(ctrl.error()));
  auto force = common::obtain_range(element.forcelimited.value_or(model::LimitedType::Auto), element.forcerange,
                                    auto_limits, "force");
  if (!force) return std::unexpected(std::move(force.error()));
  out.ctrlrange = *ctrl;
  out.forcerange = *force;
  out.gear = full_gear(element.gear);
  return {};
}

// Shared ending for kinds that use their control range as written. On success the optional always
// holds an actuator, which the adhesion overload relies on; deciding to drop an element is left to
// the callers.
template <class Element>
Result<std::optional<VsdActuator>> finish(const Element& element, vsd::ActuatorType type, vsd::ActuatorTarget target,
                                          const context::ActuatorContext& context) {
  VsdActuator out;
  out.name = element.name;
  out.actuator_type = std::move(type);
  out.target = std::move(target);
  if (auto r = ranges_and_gear(element, element.ctrlrange, context, out); !r) return std::unexpected(std::move(r.error()));
  return out;
}

/// Muscle and user models have no counterpart in the engine.
template <class Type>
bool unsupported(std::optional<Type> type) {
  // An empty optional compares unequal to both enumerators, so an unset type counts as supported.
  return type == Type::Muscle || type == Type::User;
}

// Meant for a type that unsupported() has accepted: everything other than Muscle is printed as
// "User".
template <class Type>
std::string_view type_name(Type type) {
  return type == Type::Muscle ? "Muscle" : "User";
}

/// The written values completed from `defaults`, of which the first three are kept.
std::vector<float> first_three(const std::optional<std::vector<float>>& written, std::array<float, 3> defaults) {
  // Written values take precedence over the defaults: with defaults (1, 0, 0), a written "5" gives
  // (5, 0, 0).
  const auto values = common::written_over(written, defaults);
  return {values.begin(), values.end()};
}

/// Damping of a position servo: an explicit `kv`, else a damping ratio, else none.
Result<std::pair<vsd::DampingType, float>> position_damping(const model::Position& position) {
  // The finite test is needed beside the sign test, since a NaN is not less than 0 and would
  // otherwise pass. Zero is accepted.
  const auto check = [&](float value, std::string_view what) -> Result<void> {
    if (!std::isfinite(value) || value < 0.0f) {
      return std::unexpected(common::compile_error(
          fmt::format("Position actuator {} has invalid {}: {}", display_name(position.name), what, plain(value))));
    }
    return {};
  };
  // When kv is written, dampratio is neither used nor checked, so an invalid ratio beside a valid
  // kv does not fail.
  if (position.kv) {
    if (auto r = check(*position.kv, "kv"); !r) return std::unexpected(std::move(r.error()));
    return std::pair{vsd::DampingType::Kv, *position.kv};
  }
  if (position.dampratio) {
    if (auto r = check(*position.dampratio, "dampratio"); !r) return std::unexpected(std::move(r.error()));
    return std::pair{vsd::DampingType::Dampratio, *position.dampratio};
  }
  // No damping is expressed as a kv of 0, so callers need no third damping type.
  return std::pair{vsd::DampingType::Kv, 0.0f};
}

/// A damping ratio becomes a damping coefficient from the joint's scalar inertia, which
/// exists only for one-degree-of-freedom joints; tendons are not supported yet.
Result<std::optional<vsd::ActuatorTarget>> dampratio_transmission(const model::Position& position,
                                                                  const context::ActuatorContext& context) {
  // Replaces transmission() for position actuators with a damping ratio. Free and ball joints and
  // tendons are errors here, whereas transmission() accepts them; an empty result still means that
  // no joint or tendon was written.
  const auto name = display_name(position.name);
  if (position.joint) {
    const auto& joint = *position.joint;
    // The two name sets share one check, and the paired word only completes the message. A joint
    // found in neither set is taken as having one degree of freedom.
    for (const auto& [set, kind] : {std::pair{&context.free_joint_names, "free"}, {&context.ball_joint_names, "ball"}}) {
      if (set->contains(joint)) {
        return std::unexpected(common::compile_error(
            fmt::format("Position actuator {} with dampratio cannot be attached to {} joint {} (multi-DoF joints "
                        "require explicit kv)",
                        name, kind, joint)));
      }
    }
    return vsd::ActuatorTarget{vsd::JointTarget{joint}};
  }
  if (position.tendon) {
    return std::unexpected(common::compile_error(
        fmt::format("Position actuator {} with dampratio cannot be attached to tendon {} yet", name, *position.tendon)));
  }
  return std::nullopt;
}

/// `inheritrange` r: the control range is the target's range scaled by r about its
/// middle, (mid − half, mid + half) with mid = (lo + hi)/2, half = (hi − lo)/2 · r.
std::optional<std::array<float, 2>> inherited_ctrlrange(const model::Position& position,
                                                        const vsd::ActuatorTarget& target,
                                                        const context::ActuatorContext& context) {
  // For a target range of (-1, 3) and r = 0.5, mid is 1 and half is 1, which gives (0, 2); r = 1
  // gives the full (-1, 3). The result is only a candidate: obtain_range still applies the
  // ctrllimited and autolimits rules to it, as to a written range.
  if (!position.inherit_range) return position.ctrlrange;
  // Tendon and joint ranges live in separate tables, so a joint and a tendon of the same name
  // cannot be mixed up.
  const auto& table = std::holds_alternative<vsd::TendonTarget>(target) ? context.tendon_ranges : context.joint_ranges;
  const auto found = table.find(target.target_name());
  // A target without a recorded range is not an error: the written control range is used, or none
  // if there is none.
  if (found == table.end()) return position.ctrlrange;
  // A written control range takes precedence over the inherited one.
  if (position.ctrlrange) return position.ctrlrange;
  const auto [lo, hi] = std::pair{found->second.lower, found->second.upper};
  const float mid = (lo + hi) * 0.5f;
  const float half = (hi - lo) * 0.5f * *position.inherit_range;
  return std::array<float, 2>{mid - half, mid + half};
}

}  // namespace

// Refuses unsupported models first, so a muscle or user actuator is dropped with a warning before
// its parameters could cause an error. Dynamics, gain and bias are tested in that order, and only
// the first unsupported one is logged.
Result<std::optional<VsdActuator>> compile(const model::General& general, const context::ActuatorContext& context) {
  const auto name = display_name(general.name);
  if (unsupported(general.dyntype)) {
    const auto type = type_name(*general.dyntype);
    TARVEN_LOG_WARN(TARGET, "{} dyntype is not supported yet, will be ignored", type);
    TARVEN_LOG_WARN(TARGET, "Ignored general actuator:{} with unsupported dyntype:{}", name, type);
    return std::nullopt;
  }
  if (unsupported(general.gaintype)) {
    const auto type = type_name(*general.gaintype);
    TARVEN_LOG_WARN(TARGET, "{} gaintype is not supported yet, will be ignored", type);
    TARVEN_LOG_WARN(TARGET, "Ignored general actuator:{} with unsupported gaintype:{}", name, type);
    return std::nullopt;
  }
  if (unsupported(general.biastype)) {
    const auto type = type_name(*general.biastype);
    TARVEN_LOG_WARN(TARGET, "{} biastype is not supported yet, will be ignored", type);
    TARVEN_LOG_WARN(TARGET, "Ignored general actuator:{} with unsupported biastype:{}", name, type);
    return std::nullopt;
  }
  const auto dynprm = model::dynprm(general);
  // A NaN passes: only a value known to be non-positive is refused.
  if (dynprm[0] <= 0.0f) return std::unexpected(common::compile_error("dynprm[0] must be positive"));

  vsd::GeneralParam param;
  // Copies exactly three values, so dynprm must hold at least three.
  param.dynprm = {dynprm.begin(), dynprm.begin() + 3};
  param.gainprm = first_three(general.gainprm, {1.0f, 0.0f, 0.0f});
  param.biasprm = first_three(general.biasprm, {0.0f, 0.0f, 0.0f});
  // The activation range follows the same rules as the control and force ranges; "act" makes the
  // messages name actrange and actlimited.
  auto actrange = common::obtain_range(general.actlimited.value_or(model::LimitedType::Auto), general.actrange,
                                       context.options.auto_limits, "act");
  if (!actrange) return std::unexpected(std::move(actrange.error()));
  param.actrange = *actrange;
  param.actearly = general.actearly.value_or(false);
  // Muscle and User have returned above, so the default branch stands for None, written or unset.
  switch (general.dyntype.value_or(model::DynType::None)) {
    case model::DynType::Integrator: param.dyntype = vsd::DynType::Integrator; break;
    case model::DynType::Filter: param.dyntype = vsd::DynType::Filter; break;
    case model::DynType::FilterExact: param.dyntype = vsd::DynType::FilterExact; break;
    default: param.dyntype = vsd::DynType::None_; break;
  }
  // Comparing the optional directly makes an unset gain type Fixed and, below, an unset bias type
  // None.
  param.gain = general.gaintype == model::GainType::Affine ? vsd::GainType::Affine : vsd::GainType::Fixed;
  param.bias = general.biastype == model::BiasType::Affine ? vsd::BiasType::Affine : vsd::BiasType::None_;

  // Comes after the parameter checks, so a bad dynprm or actrange fails the compile even for an
  // actuator that would be dropped here for lack of a joint or tendon.
  auto target = transmission(general.joint, general.tendon, context);
  if (!target) {
    TARVEN_LOG_WARN(TARGET,
                    "Ignored general actuator:{} with unsupport transmission types: jointinparent, site, refsite, body",
                    name);
    return std::nullopt;
  }
  VsdActuator out;
  out.name = general.name;
  out.actuator_type = vsd::General{std::move(param)};
  out.target = std::move(*target);
  if (auto r = ranges_and_gear(general, general.ctrlrange, context, out); !r) return std::unexpected(std::move(r.error()));
  return out;
}

// A motor has no parameters of its own; everything it carries is the target, ranges and gear
// filled in by finish().
Result<std::optional<VsdActuator>> compile(const model::Motor& motor, const context::ActuatorContext& context) {
  auto target = transmission(motor.joint, motor.tendon, context);
  if (!target) {
    TARVEN_LOG_WARN(TARGET,
                    "Ignored motor actuator:{} with unsupport transmission types: jointinparent, site, refsite, body",
                    display_name(motor.name));
    return std::nullopt;
  }
  return finish(motor, vsd::Motor{}, std::move(*target), context);
}

Result<std::optional<VsdActuator>> compile(const model::Velocity& velocity, const context::ActuatorContext& context) {
  // The gain defaults to 1, not 0, so a velocity actuator without kv still acts.
  const vsd::Velocity type{velocity.kv.value_or(1.0f)};
  auto target = transmission(velocity.joint, velocity.tendon, context);
  if (!target) {
    TARVEN_LOG_WARN(TARGET,
                    "Ignored velocity actuator:{} with unsupport transmission types: jointinparent, site, refsite, body",
                    display_name(velocity.name));
    return std::nullopt;
  }
  return finish(velocity, type, std::move(*target), context);
}

// The one overload without an optional in its result: an adhesion actuator drives a link, so it
// has no unsupported transmission to be dropped for.
Result<VsdActuator> compile(const model::Adhesion& adhesion, const context::ActuatorContext& context) {
  const vsd::Adhesion type{adhesion.gain.value_or(1.0f)};
  // Validation requires `body` on an adhesion actuator.
  auto out = finish(adhesion, type, vsd::LinkTarget{adhesion.body.value_or("")}, context);
  if (!out) return std::unexpected(std::move(out.error()));
  // The first dereference opens the Result and the second the optional, which finish() always
  // fills on success.
  return std::move(**out);
}

// The damping type is settled first because it decides both the gear check and which targets are
// allowed. The control range comes last, since inheriting it needs the target.
Result<std::optional<VsdActuator>> compile(const model::Position& position, const context::ActuatorContext& context) {
  const auto name = display_name(position.name);
  auto damping = position_damping(position);
  if (!damping) return std::unexpected(std::move(damping.error()));
  const auto [damping_type, damping_value] = *damping;

  const auto gear = full_gear(position.gear);
  // An unwritten gear has 1 in first place and passes; a gear of "0 1" is refused. With an
  // explicit kv the gear is not checked. The local gear serves only this test, as ranges_and_gear
  // computes the stored one itself.
  if (damping_type == vsd::DampingType::Dampratio && (!std::isfinite(gear[0]) || gear[0] == 0.0f)) {
    return std::unexpected(common::compile_error(
        fmt::format("Position actuator {} with dampratio requires non-zero finite gear[0]", name)));
  }

  std::optional<vsd::ActuatorTarget> target;
  // An empty target from either branch leads to the same warning below, so both paths drop the
  // actuator in the same way.
  if (damping_type == vsd::DampingType::Dampratio) {
    auto chosen = dampratio_transmission(position, context);
    if (!chosen) return std::unexpected(std::move(chosen.error()));
    target = std::move(*chosen);
  } else {
    target = transmission(position.joint, position.tendon, context);
  }
  if (!target) {
    TARVEN_LOG_WARN(TARGET,
                    "Ignored position actuator: {} with unsupported transmission types: jointinparent, site, refsite, "
                    "body",
                    name);
    return std::nullopt;
  }

  // Dereferencing the target is allowed only after the empty check above, and it must happen
  // before the target is moved into out.
  const auto candidate = inherited_ctrlrange(position, *target, context);
  VsdActuator out;
  out.name = position.name;
  // The damping ratio is kept as written; the coefficient needs the joint inertia.
  out.actuator_type = vsd::Position{
      vsd::PositionParam{position.kp.value_or(1.0f), damping_value, damping_type, position.timeconst.value_or(0.0f)}};
  out.target = std::move(*target);
  // Passes the candidate instead of position.ctrlrange; with the written field here, inheritrange
  // would have no effect.
  if (auto r = ranges_and_gear(position, candidate, context, out); !r) return std::unexpected(std::move(r.error()));
  return out;
}

// Keeps one slot per declared element, in document order across the sections, with an empty
// optional for each dropped one. If the second of three is unsupported, the result has three slots
// and the third actuator stays at index 2.
Result<std::vector<std::optional<VsdActuator>>> compile_declared(const std::vector<model::Actuator>& sections,
                                                                 const context::ActuatorContext& context) {
  std::vector<std::optional<VsdActuator>> declared;
  for (const auto& section : sections) {
    for (const auto& element : section.actuators) {
      // The overload of compile is chosen at compile time by the element's type, so every
      // alternative of the variant needs one. The explicit return type gives the visitor one
      // common result, although the adhesion overload returns a plain actuator and the others an
      // optional.
      auto compiled = std::visit(
          [&](const auto& e) -> Result<std::optional<VsdActuator>> {
            auto r = compile(e, context);
            if (!r) return std::unexpected(std::move(r.error()));
            // Wraps the plain adhesion result and passes the optionals of the other kinds through,
            // empty ones included.
            return std::optional<VsdActuator>(std::move(*r));
          },
          static_cast<const model::ActuatorType::variant&>(element));
      // The first error ends the loop, and the actuators compiled so far are discarded with it.
      if (!compiled) return std::unexpected(std::move(compiled.error()));
      declared.push_back(std::move(*compiled));
    }
  }
  return declared;
}

// Runs compile_declared and removes the empty slots, so positions here may differ from the
// declared ones: slots A, empty, C become A, C. Use compile_declared where the declared index
// matters.
Result<std::vector<VsdActuator>> compile(const std::vector<model::Actuator>& sections,
                                         const context::ActuatorContext& context) {
  auto declared = compile_declared(sections, context);
  if (!declared) return std::unexpected(std::move(declared.error()));
  std::vector<VsdActuator> kept;
  for (auto& actuator : *declared) {
    if (actuator) kept.push_back(std::move(*actuator));
  }
  return kept;
}

}  // namespace mjcf2vsd::compile::actuator
