/*
 * Turns the parsed equality sections into one set of connect, joint and weld constraints. The
 * sections are folded first, then convert_all runs the convert overload that fits the element
 * type, and each overload gets its shared fields from with_common_fields. The first element that
 * cannot be converted ends the work, and its error is returned in place of a partial set.
 */
#include "mjcf2vsd/compile/equality.hpp"

#include <algorithm>

#include <fmt/core.h>

#include "mjcf2vsd/common.hpp"
#include "mjcf_parser/elements/merge.hpp"

namespace mjcf2vsd::compile::equality {

namespace constraint = velkora_scene_descriptor::constraint;
namespace model = mjcf_parser::model;
using common_compiler::error::LoadError;

namespace {

// Fills name, active state and spring, which the three constraint kinds share. Written solref and
// solimp values are laid over the defaults, and a solimp that is refused fails the element before
// Out is built.
template <class Element, class Out>
std::expected<Out, LoadError> with_common_fields(const Element& element) {
  auto impedance =
      common::impedance_from_solimp(common::written_over(element.solimp, common::DEFAULT_SOLIMP), element.info);
  if (!impedance) return std::unexpected(std::move(impedance.error()));
  Out out;
  out.name = element.name;
  // An equality that does not say whether it is active counts as active.
  out.active = element.active.value_or(true);
  out.spring = {common::spring_from_solref(common::written_over(element.solref, common::DEFAULT_SOLREF)), *impedance};
  return out;
}

/// A connect joins two bodies at an anchor (body1 and anchor, no sites) or two sites
/// (both sites, no body1, no anchor); anything else is refused.
std::expected<constraint::EqualityConnect, LoadError> convert(const model::EqualityConnect& connect) {
  // body2 is not tested here; the body form passes it on as written.
  const bool by_bodies = connect.body1 && connect.anchor && !connect.site1 && !connect.site2;
  const bool by_sites = !connect.body1 && !connect.anchor && connect.site1 && connect.site2;
  if (!by_bodies && !by_sites) {
    return std::unexpected(common::compile_error(fmt::format("invalid configuration for equality connect: {}", connect.info)));
  }
  auto out = with_common_fields<model::EqualityConnect, constraint::EqualityConnect>(connect);
  if (!out) return out;
  if (by_bodies) {
    // Safe to dereference because by_bodies requires the anchor to be present.
    const auto& a = *connect.anchor;
    out->connect_type = constraint::ConnectLinkAnchor{*connect.body1, connect.body2, Eigen::Vector3f(a[0], a[1], a[2])};
  } else {
    out->connect_type = constraint::ConnectSitePair{*connect.site1, *connect.site2};
  }
  return out;
}

/// A weld holds two bodies (body1, no sites; anchor and relpose optional) or two sites.
/// A relpose whose quaternion part is all zeros means "keep the initial relative pose".
std::expected<constraint::EqualityWeld, LoadError> convert(const model::EqualityWeld& weld) {
  // Unlike connect, the anchor is not part of this test, so a weld by bodies without one is
  // accepted and gets the origin below.
  const bool by_bodies = weld.body1 && !weld.site1 && !weld.site2;
  const bool by_sites = !weld.body1 && weld.site1 && weld.site2;
  if (!by_bodies && !by_sites) {
    return std::unexpected(common::compile_error(fmt::format("invalid configuration for equality weld: {}", weld.info)));
  }
  auto out = with_common_fields<model::EqualityWeld, constraint::EqualityWeld>(weld);
  if (!out) return out;
  const float torque_scale = weld.torquescale.value_or(1.0f);
  if (by_bodies) {
    const auto a = weld.anchor.value_or(std::array<float, 3>{0.0f, 0.0f, 0.0f});
    std::optional<std::array<float, 7>> relative_pose;
    // The first three numbers are the position and the last four the quaternion, hence the start
    // at 3. A relpose of (0, 0, 1, 0, 0, 0, 0) therefore leaves relative_pose empty even though
    // its position is not zero, while (0, 0, 0, 1, 0, 0, 0) is kept.
    if (weld.relpose && std::any_of(weld.relpose->begin() + 3, weld.relpose->end(), [](float v) { return v != 0.0f; })) {
      relative_pose = weld.relpose;
    }
    out->weld_type = constraint::WeldLinkAnchor{*weld.body1, weld.body2, Eigen::Vector3f(a[0], a[1], a[2]),
                                                relative_pose, torque_scale};
  } else {
    out->weld_type = constraint::WeldSitePair{*weld.site1, *weld.site2, torque_scale};
  }
  return out;
}

std::expected<constraint::EqualityJoint, LoadError> convert(const model::EqualityJoint& joint) {
  auto out = with_common_fields<model::EqualityJoint, constraint::EqualityJoint>(joint);
  if (!out) return out;
  out->joint_a = joint.joint1;
  out->joint_b = joint.joint2;
  // Polynomial q_a = c0 + c1·q_b + c2·q_b² + ...; default the identity coupling c1 = 1.
  out->polycoeff = {0.0f, 1.0f, 0.0f, 0.0f, 0.0f};
  // A short list replaces only the leading coefficients: (0.5) gives 0.5, 1, 0, 0, 0, so the
  // identity slope survives. Values past the fifth are dropped.
  if (joint.polycoef) {
    std::copy_n(joint.polycoef->begin(), std::min<std::size_t>(5, joint.polycoef->size()), out->polycoeff.begin());
  }
  return out;
}

// A new convert overload has to stand above this template. The element types live in another
// namespace, so argument-dependent lookup would not find an overload declared later in this one.
template <class In, class Out>
std::expected<void, LoadError> convert_all(const std::vector<In>& elements, std::vector<Out>& out) {
  for (const auto& element : elements) {
    auto converted = convert(element);
    if (!converted) return std::unexpected(std::move(converted.error()));
    out.push_back(std::move(*converted));
  }
  return {};
}

}  // namespace

std::expected<constraint::EqualityConstraintSet, LoadError> compile_equality_constraints(
    const model::EqualitySet& equality) {
  constraint::EqualityConstraintSet set;
  // Kinds are converted in the order connect, joint, weld, so with several bad elements this order
  // decides which error is reported.
  if (auto r = convert_all(equality.connect, set.connects); !r) return std::unexpected(std::move(r.error()));
  if (auto r = convert_all(equality.joint, set.joints); !r) return std::unexpected(std::move(r.error()));
  if (auto r = convert_all(equality.weld, set.welds); !r) return std::unexpected(std::move(r.error()));
  return set;
}

std::expected<constraint::EqualityConstraintSet, LoadError> compile(std::vector<model::EqualitySet> sections) {
  auto folded = mjcf_parser::model::fold_sections(std::move(sections));
  // Having no equality section is not an error and gives an empty set.
  if (!folded) return constraint::EqualityConstraintSet{};
  return compile_equality_constraints(*folded);
}

}  // namespace mjcf2vsd::compile::equality
