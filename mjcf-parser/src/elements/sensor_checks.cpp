/*
 * Validates sensor records and lidar assets, each check returning success or the first failure it
 * meets. Sensors with one target share a path that tests the target name and then noise and
 * cutoff, while the frame, geom, contact and lidar checks add rules about which references may go
 * together. The check of a whole set and the listing of names walk the same list visitor, so a
 * list left out of it would be neither validated nor listed.
 */
#include "mjcf_parser/elements/checks.hpp"

#include "check_failure.hpp"
#include "record_debug.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

namespace mjcf_parser::model {
namespace {

using detail::fail;

// Zero, negative values, NaN and both infinities are all refused.
bool positive_finite(float x) { return std::isfinite(x) && x > 0; }

// Only a string of length zero fails; one made of blanks passes. `attribute` is used for the
// message alone.
CheckResult not_empty(std::string_view attribute, const std::string& value, const std::string& info) {
  if (value.empty()) return fail(fmt::format("{} should not be empty {}", attribute, info));
  return {};
}

/// `noise` and `cutoff`, when given, must not be negative (NaN fails).
template <class S>
CheckResult validate_noise_cutoff(const S& sensor) {
  // The negated comparison makes NaN fail, while zero and positive infinity pass.
  if (sensor.noise && !(*sensor.noise >= 0)) return fail(fmt::format("noise should not be negative {}", sensor.info));
  if (sensor.cutoff && !(*sensor.cutoff >= 0)) return fail(fmt::format("cutoff should not be negative {}", sensor.info));
  return {};
}

// The target is passed beside the sensor because its member has a different name in each sensor
// type. A bad target is reported before a bad noise or cutoff.
template <class S>
CheckResult validate_single_target(std::string_view attribute, const std::string& target, const S& sensor) {
  if (auto c = not_empty(attribute, target, sensor.info); !c) return c;
  return validate_noise_cutoff(sensor);
}

/// Calls `f(list)` for each of the 39 sensor lists in declaration order.
template <class S, class F>
void for_each_list(S& s, F&& f) {
  // The comma operator runs the calls from left to right, so the visiting order is fixed. That
  // order decides which failure is reported first and how the listed names are arranged.
  f(s.touchs), f(s.accelerometers), f(s.velocimeter), f(s.gyros), f(s.forces), f(s.torques);
  f(s.jointposes), f(s.jointvels), f(s.jointactuatorfrc), f(s.ballquat), f(s.ballangvel), f(s.jointlimitpos);
  f(s.jointlimitvel), f(s.jointlimitfrc);
  f(s.tendonpos), f(s.tendonvel), f(s.tendonlimitpos), f(s.tendonlimitvel), f(s.tendonlimitfrc);
  f(s.actuatorpos), f(s.actuatorvel), f(s.actuatorfrc);
  f(s.framepos), f(s.framequat), f(s.framexaxis), f(s.frameyaxis), f(s.framezaxis), f(s.framelinvel);
  f(s.frameangvel), f(s.framelinacc), f(s.frameangacc);
  f(s.subtreecom), f(s.subtreelinvel), f(s.subtreeangmom);
  f(s.distance), f(s.normal), f(s.fromto), f(s.contacts), f(s.lidars);
}

}  // namespace

CheckResult validate(const SensorSite& s) { return validate_single_target("site", s.site, s); }
CheckResult validate(const SensorJoint& s) { return validate_single_target("joint", s.joint, s); }
CheckResult validate(const SensorTendon& s) { return validate_single_target("tendon", s.tendon, s); }
CheckResult validate(const SensorActuator& s) { return validate_single_target("actuator", s.actuator, s); }
CheckResult validate(const SensorBody& s) { return validate_single_target("body", s.body, s); }

CheckResult validate(const SensorFrame& s) {
  if (auto c = not_empty("objname", s.object_name, s.info); !c) return c;
  // An absent refname is fine, but one that is given and empty is not.
  if (s.ref_name) {
    if (auto c = not_empty("refname", *s.ref_name, s.info); !c) return c;
  }
  if (auto c = validate_noise_cutoff(s); !c) return c;
  // Both or neither must be given: a reftype without a refname fails, and so does the reverse. The
  // message prints the whole record, so it shows which of the two is there.
  if (s.ref_type.has_value() != s.ref_name.has_value()) {
    return fail(fmt::format("reftype and refname should be set togethor {}", debug_text(s)));
  }
  return {};
}

CheckResult validate(const SensorGeom& s) {
  if (auto c = validate_noise_cutoff(s); !c) return c;
  // Equal flags cover both wrong cases at once: geom1 and body1 both set, or neither set.
  if (s.geom1.has_value() == s.body1.has_value()) {
    return fail(fmt::format("exactly one of geom1 and body1 should be set {}", s.info));
  }
  if (s.geom2.has_value() == s.body2.has_value()) {
    return fail(fmt::format("exactly one of geom2 and body2 should be set {}", s.info));
  }
  // Pointers are stored so that no string is copied. By now exactly two of the four are set, one
  // for each side, and the loop skips the others.
  const std::pair<std::string_view, const std::optional<std::string>*> named[] = {
      {"geom1", &s.geom1}, {"geom2", &s.geom2}, {"body1", &s.body1}, {"body2", &s.body2}};
  for (const auto& [attribute, value] : named) {
    if (*value) {
      if (auto c = not_empty(attribute, **value, s.info); !c) return c;
    }
  }
  return {};
}

// The first of geom1, body1, subtree1 and site that is set picks the branch, and each of the first
// three demands its own partner. A later branch need not test the earlier firsts, as they are
// known to be unset there.
CheckResult validate(const SensorContact& s) {
  const auto together = [&] {
    return fail(fmt::format("geom,body,subtree,site cannot be set together in contact sensor {}", s.info));
  };
  if (s.geom1) {
    if (!s.geom2) return fail("geom2 must be set if geom1 is set");
    if (s.body1 || s.body2 || s.subtree1 || s.subtree2 || s.site) return together();
  } else if (s.body1) {
    if (!s.body2) return fail("body2 must be set if body1 is set");
    if (s.geom2 || s.subtree1 || s.subtree2 || s.site) return together();
  } else if (s.subtree1) {
    if (!s.subtree2) return fail("subtree2 must be set if subtree1 is set");
    if (s.geom2 || s.body2 || s.site) return together();
  } else if (s.site && (s.geom2 || s.body2 || s.subtree2)) {
    // No first target is set here. A site may not be joined by a second target, but a second
    // target without a site is accepted.
    return together();
  }
  return {};
}

CheckResult validate(const SensorLidar& s) {
  if (auto c = not_empty("site", s.site, s.info); !c) return c;
  if (auto c = not_empty("asset", s.asset, s.info); !c) return c;
  // An absent hz passes; only a given value is tested.
  if (s.hz && !positive_finite(*s.hz)) return fail(fmt::format("lidar hz must be a positive finite value {}", s.info));
  return {};
}

// Once a list fails, the visitor still goes through the remaining lists but no longer validates
// them, so the first failure is kept.
CheckResult validate(const SensorSet& sensors) {
  CheckResult result;
  for_each_list(sensors, [&](const auto& list) {
    if (result) result = validate(list);
  });
  return result;
}

// The pointers refer to the sensors inside `sensors`. They dangle once the set is destroyed or one
// of its lists is changed in a way that moves its elements.
std::vector<std::pair<const std::optional<std::string>*, const std::string*>> name_info(const SensorSet& sensors) {
  std::vector<std::pair<const std::optional<std::string>*, const std::string*>> names;
  for_each_list(sensors, [&](const auto& list) {
    for (const auto& sensor : list) names.emplace_back(&sensor.name, &sensor.info);
  });
  return names;
}

// Checks finiteness only, not order: {1, -1} passes.
CheckResult validate_lidar_range(std::string_view name, const std::array<float, 2>& range, std::string_view info) {
  if (!std::isfinite(range[0]) || !std::isfinite(range[1])) {
    return fail(fmt::format("lidar {} must contain only finite values {}", name, info));
  }
  return {};
}

// Tests what both patterns share first, then splits. Rings needs elevations and refuses vscan and
// vrange; the other path does the reverse with elevations.
CheckResult validate(const LidarAsset& l) {
  if (auto c = not_empty("name", l.name, l.info); !c) return c;
  if (l.cutoff && !positive_finite(*l.cutoff)) {
    return fail(fmt::format("lidar cutoff must be a positive finite value {}", l.info));
  }
  if (l.reportrate) {
    if (!positive_finite(*l.reportrate)) {
      return fail(fmt::format("lidar reportrate must be a positive finite value {}", l.info));
    }
    if (l.hscan) return fail(fmt::format("lidar reportrate cannot be combined with hscan {}", l.info));
  }
  if (l.hzrange) {
    const auto [lo, hi] = *l.hzrange;
    // Equal ends are allowed, so {5, 5} passes, while {0, 10} fails because the low end must be
    // above zero. The high end is then positive too, as it is not below the low one.
    if (!(positive_finite(lo) && std::isfinite(hi) && lo <= hi)) {
      return fail(fmt::format("lidar hzrange must contain two positive finite values in non-descending order {}", l.info));
    }
  }
  // Takes the place of an absent range. It is finite, so a missing hrange or vrange passes the
  // range check.
  const std::array<float, 2> no_range{0, 0};
  // Worked out before the split because each pattern reports it with its own wording.
  const bool zero_hscan = !l.reportrate && l.hscan == 0u;
  if (l.pattern == LidarPattern::Rings) {
    if (zero_hscan) return fail(fmt::format("lidar rings hscan must be greater than zero {}", l.info));
    if (auto c = validate_lidar_range("hrange", l.hrange.value_or(no_range), l.info); !c) return c;
    // The first test guards the second, which would otherwise read an optional with no value.
    if (!l.elevations || l.elevations->empty()) {
      return fail(fmt::format("lidar rings elevations must be non-empty {}", l.info));
    }
    if (!std::all_of(l.elevations->begin(), l.elevations->end(), [](float e) { return std::isfinite(e); })) {
      return fail(fmt::format("lidar rings elevations must contain only finite values {}", l.info));
    }
    if (l.vscan || l.vrange) return fail(fmt::format("lidar rings cannot use vscan or vrange {}", l.info));
    return {};
  }
  // Every pattern other than `Rings` is checked as a grid from here on.
  if (zero_hscan) return fail(fmt::format("lidar grid hscan must be greater than zero {}", l.info));
  if (l.vscan == 0u) return fail(fmt::format("lidar grid vscan must be greater than zero {}", l.info));
  if (auto c = validate_lidar_range("hrange", l.hrange.value_or(no_range), l.info); !c) return c;
  if (auto c = validate_lidar_range("vrange", l.vrange.value_or(no_range), l.info); !c) return c;
  if (l.elevations) return fail(fmt::format("lidar grid cannot use elevations {}", l.info));
  return {};
}

}  // namespace mjcf_parser::model
