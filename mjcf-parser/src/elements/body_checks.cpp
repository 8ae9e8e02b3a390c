/*
 * Checks the body tree and the elements in it, and counts the joint coordinates a tree node
 * contributes. validate_tree walks nested nodes with an explicit stack, so deep nesting does not
 * use up the call stack, and hands each leaf to the check for its type. Checking stops at the
 * first failure, so the order of the tests decides which message the user sees. Many comparisons
 * are written negated, as in !(x >= 0), so that NaN is refused along with the values out of range.
 */
#include "mjcf_parser/elements/checks.hpp"

#include "check_failure.hpp"
#include "finite_checks.hpp"
#include "record_debug.hpp"

#include <tarven_utils/fault.hpp>
#include <tarven_utils/text.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>
#include <utility>
#include <vector>
#include <type_traits>
#include <variant>

#include <fmt/format.h>

namespace mjcf_parser::model {
namespace {

/// Single-precision machine epsilon, 2^-23: the smallest squared length of an
/// axis or distance between two points that counts as non-zero.
constexpr float kEpsilon = std::numeric_limits<float>::epsilon();

using detail::fail;
using detail::first_failure;
using detail::require_finite;
using detail::require_finite_attributes;
using detail::require_finite_pose;

template <std::size_t N>
std::string debug_vector(const std::array<float, N>& values) {
  return tarven_utils::text::debug(std::span<const float>(values));
}

bool positive(float x) { return x > 0; }  // NaN is not positive

// Declared ahead of its definition because the visitor in validate_tree calls it.
CheckResult validate_camera(const Camera& camera);
/// The size a primitive geom's shape needs (a mesh geom takes its size from the mesh).
CheckResult validate_size(const Geom& geom);
CheckResult validate_attach(const Attach& attach);

/// The checks of `nodes` and of everything nested in them, in document order, then
/// of `joints` (those of the body holding `nodes`, or none). A body is checked as:
/// its inertial, its child nodes, its joints; a replicate as: its count, its nodes.
/// The walk keeps its own stack.
CheckResult validate_tree(std::span<const TreeNode> nodes, const std::vector<Joint>* joints) {
  // One list of siblings in progress. It only borrows the nodes and joints, so the tree must stay
  // in place during the walk.
  struct Level {
    std::span<const TreeNode> nodes;
    std::size_t next;
    const std::vector<Joint>* joints;  // checked once `nodes` are
  };
  std::vector<Level> stack{{nodes, 0, joints}};
  while (!stack.empty()) {
    Level& level = stack.back();
    if (level.next == level.nodes.size()) {
      // Copied out before the pop, which destroys the level that `level` refers to.
      const std::vector<Joint>* done = level.joints;
      stack.pop_back();
      if (done != nullptr) {
        if (auto checked = validate(*done); !checked) return checked;
      }
      continue;
    }
    // Advanced before the visit, because pushing a nested level may reallocate the stack and
    // invalidate `level`. The node reference stays good, as it points into the tree.
    const TreeNode& node = level.nodes[level.next++];
    CheckResult checked = std::visit(
        [&](const auto& payload) -> CheckResult {
          using P = std::decay_t<decltype(payload)>;
          if constexpr (std::is_same_v<P, Body>) {
            if (auto pose = require_finite_pose("body", payload); !pose) return pose;
            if (payload.inertial) {
              if (auto inertial = validate(*payload.inertial); !inertial) return inertial;
            }
            // The pushed level is on top of the stack, so everything inside this body is checked
            // before its next sibling.
            stack.push_back({payload.child_nodes, 0, &payload.joints});
            return {};
          } else if constexpr (std::is_same_v<P, Replicate>) {
            // Zero copies would drop the nested nodes altogether; count_coordinates, for one,
            // multiplies by this count.
            if (payload.count == 0) return fail(fmt::format("Replicate count must be greater than 0 {}", payload.info));
            // Both checks in the braces are evaluated before first_failure is entered; listing
            // them this way is about which failure is reported, not about skipping work.
            if (auto placed = first_failure({require_finite("replicate", "offset", payload.offset, payload.info),
                                             require_finite("replicate", "euler", payload.euler, payload.info)});
                !placed) {
              return placed;
            }
            stack.push_back({payload.nodes, 0, nullptr});
            return {};
          } else if constexpr (std::is_same_v<P, Frame>) {
            if (auto pose = require_finite_pose("frame", payload); !pose) return pose;
            stack.push_back({payload.nodes, 0, nullptr});
            return {};
          } else if constexpr (std::is_same_v<P, Geom>) return validate(payload);
          else if constexpr (std::is_same_v<P, Site>) {
            // A site has no checks beyond finite numbers, so it is handled here without a function
            // of its own.
            return first_failure({require_finite_pose("site", payload),
                                  require_finite("site", "fromto", payload.from_to, payload.info)});
          }
          else if constexpr (std::is_same_v<P, GaussianSplat>) return validate(payload);
          else if constexpr (std::is_same_v<P, Light>) return validate(payload);
          else if constexpr (std::is_same_v<P, Camera>) return validate_camera(payload);
          else return validate_attach(payload);
        },
        static_cast<const TreeNode::variant&>(node));
    if (!checked) return checked;
  }
  return {};
}

/// The checks a body and the world body share: inertial, child nodes, joints.
template <class B>
CheckResult validate_body_parts(const B& body) {
  // The world body reaches this with no inertial and no joints, since its own checks refuse them
  // earlier; for it only the child nodes remain.
  if (body.inertial) {
    if (auto checked = validate(*body.inertial); !checked) return checked;
  }
  return validate_tree(body.child_nodes, &body.joints);
}

CheckResult validate_camera(const Camera& camera) {
  if (auto pose = require_finite_pose("camera", camera); !pose) return pose;
  // As the global fovy: a view needs an opening angle (a height, for an orthographic one).
  if (camera.fovy && !(*camera.fovy > 0 && std::isfinite(*camera.fovy))) {
    return fail(fmt::format("camera fovy should be positive: {} {}", tarven_utils::text::debug(*camera.fovy),
                            camera.info));
  }
  // Both target modes need something to aim at; in other modes a missing target is fine.
  if ((camera.mode == TrackMode::targetbody || camera.mode == TrackMode::targetbodycom) && !camera.target) {
    return fail(fmt::format("target should be set when mode is target {}", camera.info));
  }
  return {};
}

CheckResult validate_attach(const Attach& attach) {
  if (attach.model.empty()) {
    return fail(fmt::format("attach element must have a non-empty 'model' attribute {}", attach.info));
  }
  return {};
}

/// Position (velocity) coordinates of one joint: free 7 (6), ball 4 (3), else 1 (1).
std::size_t joint_coordinates(const Joint& joint, bool velocity) {
  // A joint without a type counts as a hinge, hence one coordinate. Free and ball joints have one
  // more position than velocity coordinate because their rotation is a quaternion: four numbers
  // for three degrees of freedom.
  switch (joint.type_.value_or(JointType::hinge)) {
    case JointType::free:
      return velocity ? 6 : 7;
    case JointType::ball:
      return velocity ? 3 : 4;
    case JointType::slide:
    case JointType::hinge:
      break;
  }
  return 1;
}

/// Coordinates of `node` and everything nested in it: the joints of every body,
/// each counted once per copy the replicates around it make.
std::size_t count_coordinates(const TreeNode& node, bool velocity) {
  // A replicate with count 3 around a body with one ball and one hinge joint gives 3 * (4 + 1) =
  // 15 positions and 3 * (3 + 1) = 12 velocities.
  std::size_t total = 0;
  std::vector<std::pair<const TreeNode*, std::size_t>> pending{{&node, 1}};  // with its number of copies
  while (!pending.empty()) {
    // Taken by value, since the entry is popped on the next line and `copies` may be changed
    // below.
    auto [at, copies] = pending.back();
    pending.pop_back();
    const std::vector<TreeNode>* nested = nullptr;
    if (const auto* body = std::get_if<Body>(at)) {
      std::size_t own = 0;
      for (const Joint& joint : body->joints) own += joint_coordinates(joint, velocity);
      // A free joint given as the body's own element is held apart from the joints list and has to
      // be added separately, with the same 7 or 6 coordinates.
      if (body->free_joint) own += velocity ? 6 : 7;
      total += copies * own;
      nested = &body->child_nodes;
    } else if (const auto* frame = std::get_if<Frame>(at)) {
      nested = &frame->nodes;
    } else if (const auto* replicate = std::get_if<Replicate>(at)) {
      // Nested replicates multiply: a count of 2 inside a count of 3 makes six copies of each body
      // within.
      copies *= replicate->count;
      nested = &replicate->nodes;
    }
    if (nested != nullptr) {
      // Children are taken from the back, so the visiting order is not document order; that is
      // harmless because only a sum is built.
      for (const TreeNode& child : *nested) pending.emplace_back(&child, copies);
    }
  }
  return total;
}

}  // namespace

// The two counts differ by one for each copy of a free or ball joint, so they must not be used in
// place of each other.
std::size_t TreeNode::nqpos() const { return count_coordinates(*this, false); }
std::size_t TreeNode::nqvel() const { return count_coordinates(*this, true); }

// The world is the fixed root, so the attributes that would place it, move it or give it mass are
// refused one by one. Only then do the checks shared with ordinary bodies run.
CheckResult validate(const WorldBody& world) {
  if (world.child_class) return fail(detail::at("WorldBody should not have child_class", world.info));
  if (!world.joints.empty()) return fail(detail::at("WorldBody should not have joints", world.info));
  if (world.pos) return fail(detail::at("WorldBody should not have pos", world.info));
  if (world.quat) return fail(detail::at("WorldBody should not have quat", world.info));
  if (world.euler) return fail(detail::at("WorldBody should not have euler", world.info));
  if (world.axis_angle) return fail(detail::at("WorldBody should not have axis_angle", world.info));
  if (world.inertial) return fail(detail::at("WorldBody should not have inertial", world.info));
  if (world.free_joint) return fail(detail::at("WorldBody should not have free_joint", world.info));
  return validate_body_parts(world);
}

CheckResult validate(const Body& body) { return validate_body_parts(body); }

// Wraps the node in a span of one, so the node and what it contains are checked but not its
// siblings.
CheckResult validate(const TreeNode& node) { return validate_tree(std::span<const TreeNode>(&node, 1), nullptr); }

CheckResult validate(const Inertia& inertia) {
  if (auto pose = require_finite_pose("inertial", inertia); !pose) return pose;
  if (auto weighed = require_finite_attributes("inertial", inertia); !weighed) return weighed;
  if (inertia.diag_inertia) {
    const auto& d = *inertia.diag_inertia;
    // Zero is accepted on each axis; only values below it are refused.
    if (d[0] < 0 || d[1] < 0 || d[2] < 0) {
      return std::unexpected(ParseError{ParseError::InvalidAttributeValue{
          "inertia", "diag_inertia", fmt::format("negative inertia is not allowed: {} {}", debug_vector(d), inertia.info)}});
    }
  }
  // At least one of the two forms is required. Giving both is not refused here.
  if (!inertia.diag_inertia && !inertia.full_inertia) {
    return std::unexpected(ParseError{ParseError::MissingAttribute{
        fmt::format("either diag_inertia or full_inertia must be specified for inertia element {}", inertia.info)}});
  }
  return {};
}

// Finite numbers are checked first, then the ranges, the axis and the spring-damper pair. Apart
// from that last pair, the messages written here carry the joint's name as well as its info text.
CheckResult validate(const Joint& joint) {
  if (auto placed = first_failure({require_finite("joint", "pos", joint.pos, joint.info),
                                   require_finite("joint", "axis", joint.axis, joint.info)});
      !placed) {
    return placed;
  }
  if (auto dynamics = require_finite_attributes("joint", joint); !dynamics) return dynamics;
  const std::string name = detail::name_text(joint.name);
  if (joint.range) {
    const auto& r = *joint.range;
    // The bounds must differ: a range of 0 to 0 is refused like a reversed one, and so is a NaN
    // bound.
    if (!(r[0] < r[1])) {
      return fail(fmt::format("The first range parameter should be less than the second parameter for joint: {} {}",
                              name, joint.info));
    }
    // A ball joint's range limits the angle of rotation away from the reference pose, which has no
    // negative side, so 0 to 1.5 passes and -1.5 to 1.5 does not.
    if (joint.type_ == JointType::ball && r[0] != 0) {
      return fail(fmt::format("The first range parameter should be set to 0 for ball joints: {} {}", name, joint.info));
    }
  }
  if (joint.actuatorfrcrange) {
    const auto& r = *joint.actuatorfrcrange;
    if (!(r[0] < r[1])) {
      return fail(fmt::format(
          "The first actuatorfrcrange parameter should be less than the second parameter for joint: {} {}", name,
          joint.info));
    }
  }
  // An unset type compares unequal to both, so such a joint is treated as having an axis, in line
  // with the hinge assumed in joint_coordinates. For free and ball joints the axis length does not
  // matter.
  const bool has_axis = joint.type_ != JointType::free && joint.type_ != JointType::ball;
  if (has_axis && joint.axis) {
    const auto& a = *joint.axis;
    // The squared length is compared, so the limit on the length itself is about 0.000345. An axis
    // of 0 0 0.001 has squared length 1e-6 and passes; 0 0 0.0001 gives 1e-8 and fails.
    if (!(a[0] * a[0] + a[1] * a[1] + a[2] * a[2] > kEpsilon)) {
      return fail(fmt::format("axis too small in joint: {} {}", name, joint.info));
    }
  }
  if (joint.springdamper) {
    const auto& s = *joint.springdamper;
    // Both values must be above zero; a zero in either one is refused.
    if (!positive(s[0]) || !positive(s[1])) {
      return fail(fmt::format("The values of springdamper should be positive {}", joint.info));
    }
  }
  return {};
}

CheckResult validate(const Light& light) {
  if (auto placed = first_failure({require_finite("light", "pos", light.pos, light.info),
                                   require_finite("light", "dir", light.dir, light.info)});
      !placed) {
    return placed;
  }
  if (light.dir) {
    const auto& d = *light.dir;
    // Each component is compared on its own, not the squared length as for a joint axis, and one
    // component of sufficient size is enough. A direction of 0 0 0.0001 therefore passes here
    // although the same joint axis would fail.
    if (std::abs(d[0]) < kEpsilon && std::abs(d[1]) < kEpsilon && std::abs(d[2]) < kEpsilon) {
      return std::unexpected(
          ParseError{ParseError::InvalidAttributeValue{"light", "dir", detail::at(debug_vector(d), light.info)}});
    }
  }
  if ((light.mode == TrackMode::targetbody || light.mode == TrackMode::targetbodycom) && !light.target) {
    return fail(fmt::format("target should be set when mode is target {}", debug_text(light)));
  }
  // Unset and zero are accepted; a set value below zero or NaN counts as negative.
  const auto negative = [](const std::optional<float>& value) { return value && !(*value >= 0); };
  if (negative(light.range)) return fail(fmt::format("range should not be negative {}", light.info));
  if (negative(light.bulbradius)) return fail(fmt::format("bulbradius should not be negative {}", light.info));
  if (negative(light.intensity)) return fail(fmt::format("intensity should not be negative {}", light.info));
  if (negative(light.cutoff)) return fail(fmt::format("cutoff should not be negative {}", light.info));
  if (negative(light.innerangle)) return fail(fmt::format("innerangle should not be negative {}", light.info));
  if (light.attenuation) {
    for (float a : *light.attenuation) {
      if (!(a >= 0)) return fail(fmt::format("attenuation should not contain negative values {}", light.info));
    }
  }
  // Unlike the values above, a near distance of zero is refused as well.
  if (light.nearz && !positive(*light.nearz)) return fail(fmt::format("nearz should be positive {}", light.info));
  return {};
}

CheckResult validate(const GaussianSplat& splat) {
  if (auto pose = require_finite_pose("gsplat", splat); !pose) return pose;
  if (splat.asset.empty()) {
    return fail(fmt::format("gsplat element must have a non-empty 'asset' attribute {}", splat.info));
  }
  if (splat.opacity) {
    const float o = *splat.opacity;
    // The finiteness test is needed because NaN makes both range comparisons false and would
    // otherwise pass. Both ends, 0 and 1, are allowed.
    if (!std::isfinite(o) || o < 0 || o > 1) {
      return fail(fmt::format("gsplat opacity must be finite and in [0, 1] {}", splat.info));
    }
  }
  const auto finite_positive = [](float x) { return std::isfinite(x) && x > 0; };
  if (splat.splat_scale && !finite_positive(*splat.splat_scale)) {
    return fail(fmt::format("gsplat splatscale must be finite and positive {}", splat.info));
  }
  if (splat.scale) {
    // Each axis must be above zero on its own; one zero or negative factor is enough to refuse the
    // splat.
    for (float s : *splat.scale) {
      if (!finite_positive(s)) return fail(fmt::format("gsplat scale must contain finite positive values {}", splat.info));
    }
  }
  // Valid groups are 0 to 7.
  if (splat.group && *splat.group >= 8) return fail(fmt::format("gsplat group must be smaller than 8 {}", splat.info));
  return {};
}

// Expands the optional list to three values, with zeros for those not given: a size of 0.1 becomes
// 0.1, 0, 0. An absent size gives three zeros, so a zero can mean either not given or given as
// zero.
std::array<float, 3> size(const Geom& geom) {
  std::array<float, 3> result{0, 0, 0};
  if (!geom.size) return result;
  // The copy below writes into three slots, so a longer list must not reach it. validate(Geom)
  // refuses such a list with an ordinary error before this function is called from validate_size.
  if (geom.size->size() > 3) {
    tarven_utils::fault(fmt::format("size length should <=3 {}", geom.info));
  }
  std::copy(geom.size->begin(), geom.size->end(), result.begin());
  return result;
}

// The order matters in places: the list length is checked before validate_size expands the list,
// and NaN masses are singled out before the sign tests, which would otherwise call them negative.
// Type and reference rules come before the size rules, so a wrong combination of attributes is
// reported ahead of a missing size.
CheckResult validate(const Geom& geom) {
  if (auto placed = first_failure({require_finite("geom", "pos", geom.pos, geom.info),
                                   require_finite("geom", "quat", geom.quat, geom.info),
                                   require_finite("geom", "euler", geom.euler, geom.info),
                                   require_finite("geom", "axisangle", geom.axisangle, geom.info),
                                   require_finite("geom", "xyaxes", geom.xyaxes, geom.info),
                                   require_finite("geom", "zaxis", geom.zaxis, geom.info),
                                   require_finite("geom", "fromto", geom.fromto, geom.info)});
      !placed) {
    return placed;
  }
  // Unset counts as 3 and therefore passes.
  const auto condim = geom.condim.value_or(3);
  if (condim != 1 && condim != 3 && condim != 4 && condim != 6) {
    return fail(fmt::format("condim must be 1, 3, 4 or 6 {}", geom.info));
  }
  if (geom.size && geom.size->size() > 3) return fail(fmt::format("size length should <=3 {}", geom.info));
  if (geom.mesh && geom.mesh->empty()) return fail(fmt::format("mesh should not be empty {}", geom.info));
  // Kept optional on purpose: an unset type must not match any of the types compared below, while
  // validate_size reads it as a sphere.
  const std::optional<GeomType> type = geom.type_;
  if (!geom.hfield) {
    if (type == GeomType::hfield) return fail(fmt::format("hfield geom should define hfield {}", geom.info));
    if (type == GeomType::mesh && !geom.mesh) return fail(fmt::format("mesh geom should define mesh {}", geom.info));
  } else {
    if (geom.hfield->empty()) return fail(fmt::format("hfield should not be empty {}", geom.info));
    // An hfield reference is tolerated on a mesh geom as long as the mesh is given too. On other
    // types, including an unset one, it is refused.
    if (type == GeomType::mesh) {
      if (!geom.mesh) return fail(fmt::format("mesh geom should define mesh {}", geom.info));
    } else if (type != GeomType::hfield) {
      return fail(fmt::format("hfield should only be set on hfield geoms {}", geom.info));
    }
  }
  if (geom.fromto) {
    // The type has to be written out: with no type given, none of these comparisons holds and
    // fromto is refused.
    const bool elongated = type == GeomType::capsule || type == GeomType::cylinder || type == GeomType::box ||
                           type == GeomType::ellipsoid;
    if (!elongated) return fail(fmt::format("fromto requires capsule, cylinder, box or ellipsoid geom {}", geom.info));
    if (geom.mesh) return fail(fmt::format("fromto cannot be used with mesh geoms {}", geom.info));
    const auto& f = *geom.fromto;
    // The first three values are one end point and the last three the other.
    const float dx = f[3] - f[0], dy = f[4] - f[1], dz = f[5] - f[2];
    // As with the joint axis, the squared distance is compared, so points closer than about
    // 0.000345 count as identical.
    if (!(dx * dx + dy * dy + dz * dz > kEpsilon)) {
      return fail(fmt::format("fromto points should not be identical {}", geom.info));
    }
  }
  // NaN is no mass at all, not a negative one: said apart, with the geom's name.
  for (const auto& [what, value] : {std::pair{"mass", geom.mass}, std::pair{"density", geom.density}}) {
    if (value && std::isnan(*value)) {
      return fail(fmt::format("{} should be a number, not NaN, in geom {} {}", what,
                              geom.name ? tarven_utils::text::debug(*geom.name) : std::string("without a name"),
                              geom.info));
    }
  }
  // Zero is allowed for both mass and density; NaN has already been reported by the loop above.
  if (geom.mass && !(*geom.mass >= 0)) return fail(fmt::format("mass should not be negative {}", geom.info));
  if (geom.density && !(*geom.density >= 0)) return fail(fmt::format("density should not be negative {}", geom.info));
  if (auto sized = validate_size(geom); !sized) return sized;
  return require_finite_attributes("geom", geom);
}

namespace {

CheckResult validate_size(const Geom& geom) {
  // With a mesh the size is not examined at all, whatever the type says.
  if (geom.mesh) return {};
  const std::optional<GeomType> type = geom.type_;
  const auto s = size(geom);
  const bool from_to = geom.fromto.has_value();
  // An unset type is checked as a sphere, so a geom with neither type, mesh nor size fails with
  // the sphere message.
  switch (type.value_or(GeomType::sphere)) {
    case GeomType::sphere:
      if (!positive(s[0])) return fail(fmt::format("Sphere size must be positive {}", geom.info));
      break;
    case GeomType::capsule:
      // The first value is the radius and is needed in either case; the second, the half-length,
      // may be missing when fromto supplies the length. A size of 0.05 expands to 0.05, 0, 0 and
      // passes only with fromto.
      if (!((positive(s[0]) && positive(s[1])) || (from_to && positive(s[0])))) {
        return fail(fmt::format("Capsule size must be positive {}", geom.info));
      }
      break;
    case GeomType::cylinder:
      if (!((positive(s[0]) && positive(s[1])) || (from_to && positive(s[0])))) {
        return fail(fmt::format("Cylinder size must be positive {}", geom.info));
      }
      break;
    case GeomType::box:
      // Without fromto all three half-sizes must be positive. With it the first is enough, and the
      // other two are not looked at, even if negative.
      if (!((positive(s[0]) && positive(s[1]) && positive(s[2])) || (from_to && positive(s[0])))) {
        return fail(fmt::format("Box size must be positive {}", geom.info));
      }
      break;
    case GeomType::ellipsoid:
      if (!((positive(s[0]) && positive(s[1]) && positive(s[2])) || (from_to && positive(s[0])))) {
        return fail(fmt::format("Ellipsoid size must be positive {}", geom.info));
      }
      break;
    // Reached only when no mesh is set, because geoms with a mesh have returned at the top; the
    // type alone is thus enough to refuse.
    case GeomType::sdf:
      return fail(fmt::format("SDF geom must have a mesh attribute {}", geom.info));
    // No size is demanded for these types. A mesh or hfield geom that lacks its reference has
    // already been refused in validate(Geom).
    case GeomType::plane:
    case GeomType::hfield:
    case GeomType::mesh:
      break;
  }
  return {};
}

}  // namespace

}  // namespace mjcf_parser::model
