/*
 * Turns a parsed MJCF joint into the scene descriptor's joint, then gathers name-based joint facts
 * from finished bodies. The joint kind is settled first because it decides whether angles are
 * scaled from degrees to radians. The steps that can fail run next, and the result is filled only
 * after they have all passed, so the first error ends the work. The gathering half reads compiled
 * joints, so the ranges it hands out are already scaled.
 */
#include "mjcf2vsd/compile/multibody.hpp"

#include <limits>

namespace mjcf2vsd::compile::multibody {

namespace {

using mjcf_parser::model::JointType;
using mjcf_parser::model::LimitedType;
using VsdJointType = vsd::multibody::joint::JointType;

// A joint with no type, like one of any type other than ball and slide, becomes Revolute, since
// MJCF's default joint is a hinge.
VsdJointType joint_type(std::optional<JointType> type) {
  if (type == JointType::ball) return VsdJointType::Ball;
  if (type == JointType::slide) return VsdJointType::Slide;
  return VsdJointType::Revolute;
}

// Range written and either limited="true", or limited auto/unset under autolimits.
vsd::physics::Range position_limit(const mjcf_parser::model::Joint& joint, bool auto_limits, float angle_scale) {
  if (!joint.range) return {};
  // An unset value counts as auto, and an explicit false drops even a written range. With a scale
  // of pi/180, a kept range of -90 to 90 becomes about -1.571 to 1.571.
  const LimitedType limited = joint.limited.value_or(LimitedType::Auto);
  const bool is_limited = limited == LimitedType::True || (limited == LimitedType::Auto && auto_limits);
  if (!is_limited) return {};
  return {(*joint.range)[0] * angle_scale, (*joint.range)[1] * angle_scale};
}

// Friction-loss row: damping 2/t from solreffriction (t, d) when both are positive, else −d;
// impedance is d0 of the checked solimpfriction.
Result<vsd::force::ImpedanceDamping> friction_damping(const mjcf_parser::model::Joint& joint) {
  const auto [t, d] = common::written_over(joint.solreffriction, common::DEFAULT_SOLREF);
  auto impedance = common::impedance_from_solimp(common::written_over(joint.solimpfriction, common::DEFAULT_SOLIMP),
                                                 joint.info);
  if (!impedance) return std::unexpected(impedance.error());
  // The pair (0.02, 1) gives 2 / 0.02 = 100, while the direct form (-100, -5) gives 5 and leaves
  // the first value unused.
  const float damping = (t > 0.0f && d > 0.0f) ? 2.0f / t : -d;
  return vsd::force::ImpedanceDamping{damping, impedance->d0};
}

// springdamper (τ, ζ) gives ω = 1/(τ·ζ) and ζ; otherwise stiffness k and damping c, no
// spring when both are 0.
Result<std::optional<vsd::force::SpringDamper>> spring(const mjcf_parser::model::Joint& joint, float angle_scale) {
  const float target = joint.springref.value_or(0.0f) * angle_scale;
  if (joint.springdamper) {
    // springdamper takes precedence: stiffness and damping are not read once it is present. The
    // pair (0.1, 0.5) gives a frequency of 1 / (0.1 * 0.5) = 20.
    const auto [tau, zeta] = *joint.springdamper;
    return vsd::force::SpringDamper{vsd::force::CoeffFrequencyDampingRatio{{1.0f / (tau * zeta), zeta}}, target};
  }
  const float k = joint.stiffness.value_or(0.0f);
  const float c = joint.damping.value_or(0.0f);
  // Only both being zero means no spring; a joint with damping alone still gets a SpringDamper,
  // with k = 0.
  if (k == 0.0f && c == 0.0f) return std::nullopt;
  // The negated comparison also rejects NaN, which a plain k < 0 test would let through.
  if (!(k >= 0.0f)) return std::unexpected(common::compile_error("stiffness must be non-negative"));
  if (!(c >= 0.0f)) return std::unexpected(common::compile_error("damping must be non-negative"));
  return vsd::force::SpringDamper{vsd::force::CoeffStiffnessDamping{{k, c}}, target};
}

Eigen::Vector3f vector3(const std::optional<std::array<float, 3>>& value, Eigen::Vector3f fallback) {
  return value ? Eigen::Vector3f((*value)[0], (*value)[1], (*value)[2]) : fallback;
}

// A range open on one side only, such as 0 to infinity, counts as limited.
bool unlimited(const vsd::physics::Range& range) {
  constexpr float inf = std::numeric_limits<float>::infinity();
  return range.lower == -inf && range.upper == inf;
}

}  // namespace

// hard_limit changes how the solreflimit pair is read. A hard limit passes the two numbers on as
// they are, defaults them to (0, 0) and ignores solimplimit; a soft one converts them to a spring
// and pairs it with the impedance from solimplimit.
Result<vsd::force::ConstraintForceModel> compile_joint_limit_force(const mjcf_parser::model::Joint& joint) {
  const bool hard = joint.hard_limit.value_or(false);
  const auto [t, d] = common::written_over(joint.solreflimit, hard ? std::array<float, 2>{0.0f, 0.0f}
                                                                   : common::DEFAULT_SOLREF);
  if (hard) {
    if (!(t >= 0.0f && d >= 0.0f)) return std::unexpected(common::compile_error("bounce and erp can not be negative"));
    return vsd::force::Hard{t, d};
  }
  auto impedance =
      common::impedance_from_solimp(common::written_over(joint.solimplimit, common::DEFAULT_SOLIMP), joint.info);
  if (!impedance) return std::unexpected(impedance.error());
  return vsd::force::ImpedanceModel{{common::spring_from_solref({t, d}), *impedance}};
}

Result<vsd::multibody::joint::Joint> compile(mjcf_parser::model::Joint joint, const context::CompileOptions& options) {
  vsd::multibody::joint::Joint out;
  out.type_ = joint_type(joint.type_);
  // Ball and revolute joints both measure angles; a slide joint measures distance, so its range,
  // reference and spring target keep a scale of 1 even when the model is in degrees.
  const bool rotational = out.type_ != VsdJointType::Slide;
  const float angle_scale =
      (rotational && options.angle == context::Angle::degree) ? common::DEG_TO_RAD : 1.0f;

  auto limit_force = compile_joint_limit_force(joint);
  if (!limit_force) return std::unexpected(limit_force.error());
  auto actuator_force_limit = common::obtain_range(joint.actuatorfrclimited.value_or(LimitedType::Auto),
                                                   joint.actuatorfrcrange, options.auto_limits, "actuator force");
  if (!actuator_force_limit) return std::unexpected(actuator_force_limit.error());
  auto damping = friction_damping(joint);
  if (!damping) return std::unexpected(damping.error());
  auto spring_damper = spring(joint, angle_scale);
  if (!spring_damper) return std::unexpected(spring_damper.error());

  // The name is moved out of the joint here, so anything that needs the whole joint has to run
  // before this point or do without its name.
  out.name = std::move(joint.name);
  out.axis = vector3(joint.axis, Eigen::Vector3f::UnitZ());
  out.ref_ = joint.ref_.value_or(0.0f) * angle_scale;
  out.margin = joint.margin.value_or(0.0f);
  out.pos_limit = position_limit(joint, options.auto_limits, angle_scale);
  out.limit_force = *limit_force;
  out.actuator_force_limit = *actuator_force_limit;
  out.friction_loss = joint.frictionloss.value_or(0.0f);
  out.friction_damping = *damping;
  out.spring_damper = *spring_damper;
  out.armature = joint.armature.value_or(0.0f);
  out.pos = vector3(joint.pos, Eigen::Vector3f::Zero());
  return out;
}

// Adds to the two containers without clearing them, so one pair can collect several trees. If a
// name occurs twice, the later limited range replaces the earlier one. A limited ball joint ends
// up in both containers.
void get_link_tree_joint_options(const vsd::multibody::link::Link& root,
                                 std::map<std::string, vsd::physics::Range>& ranges, std::set<std::string>& balls) {
  auto links = root.iter_links();
  while (const auto* link = links.next()) {
    for (const auto& joint : link->joints) {
      if (!joint.name) continue;
      if (!unlimited(joint.pos_limit)) ranges.insert_or_assign(*joint.name, joint.pos_limit);
      if (joint.type_ == VsdJointType::Ball) balls.insert(*joint.name);
    }
  }
}

JointOptions get_joint_options(const std::vector<vsd::multibody::body::Body>& bodies) {
  JointOptions options;
  for (const auto& body : bodies) {
    // A free joint hangs on the body and not in a link's joint list, so the tree walk below would
    // not find it.
    if (body.free && body.free->name) options.free_joint_names.insert(*body.free->name);
    get_link_tree_joint_options(body.link, options.joint_ranges, options.ball_joint_names);
  }
  return options;
}

}  // namespace mjcf2vsd::compile::multibody
