// Checks of actuators, `<visual>` sections and equality constraints.

#include "mjcf_parser/elements/checks.hpp"

#include <tarven_utils/text.hpp>

#include <cmath>

#include <fmt/format.h>

#include "check_failure.hpp"

namespace mjcf_parser::model {
namespace {

using detail::fail;

using detail::name_text;

/// Names the element by its tag, its name (or "unnamed") and its line.
std::string same_body_message(std::string_view tag, const std::string& body, const std::optional<std::string>& name,
                              const std::string& info) {
  return fmt::format("Equality constraint cannot connect the same body: {} in <{}> {} {}", body, tag, name_text(name),
                     info);
}

// Kept as constexpr so that `fmt::format` can check the text against its arguments at compile
// time. The single placeholder takes the element's info.
constexpr const char* kConnectEither = "either site1/site2 or body1/anchor must be defined. {}";
constexpr const char* kBothKinds = "can't define body/anchor and site1/site2 at the same time. {}";

}  // namespace

// Stops at the first rule that fails, so one message is reported even when several rules are
// broken. Fields that are not given pass.
CheckResult validate(const Position& position) {
  if (position.ctrlrange && position.inherit_range) {
    return fail(fmt::format("Actuator {} has both ctrlrange and inheritrange {}", name_text(position.name),
                            position.info));
  }
  // kp is the servo's stiffness as well as its gain: a negative one drives away from the target.
  if (position.kp && !(*position.kp >= 0 && std::isfinite(*position.kp))) {
    // Zero passes. A value of -1, NaN or infinity ends here, and the message prints the value
    // itself.
    return fail(fmt::format("Actuator {} kp should be finite and not negative: {} {}", name_text(position.name),
                            tarven_utils::text::debug(*position.kp), position.info));
  }
  if (position.kv && position.dampratio) {
    return fail(fmt::format("Actuator {} has both kv and dampratio, which are mutually exclusive {}",
                            name_text(position.name), position.info));
  }
  return {};
}

// Runs the check shared by every actuator kind first, then the one that belongs to the kind held
// in the variant.
CheckResult validate(const ActuatorType& actuator) {
  return std::visit(
      [](const auto& a) -> CheckResult {
        using A = std::decay_t<decltype(a)>;
        // Fewer than six values, even none, are accepted here; a seventh is refused.
        if (a.gear && a.gear->size() > 6) {
          return fail(fmt::format("Actuator {}'s gear has too much data {}", name_text(a.name), a.info));
        }
        // `if constexpr` is needed because the lambda is compiled once for each kind, and the
        // branches use members that other kinds need not have.
        if constexpr (std::is_same_v<A, Position>) {
          return validate(a);
        } else if constexpr (std::is_same_v<A, Adhesion>) {
          if (!a.body) {
            return fail(fmt::format("Adhesion Actuator {} should have target body name {}", name_text(a.name), a.info));
          }
        }
        return {};
      },
      static_cast<const ActuatorType::variant&>(actuator));
}

// Both ends are allowed, so 0 and 1 pass. The test is negated so that NaN, which compares false
// with everything, fails too.
CheckResult validate_rgba(std::string_view name, const std::array<float, 4>& color, std::string_view info) {
  for (float c : color) {
    if (!(c >= 0 && c <= 1)) return fail(fmt::format("visual rgba {} should be in [0, 1] {}", name, info));
  }
  return {};
}

CheckResult validate(const Visual& visual) {
  const VisualGlobal& global = visual.global;
  // Written as `!(x > 0)` rather than `x <= 0` so that NaN is refused as well.
  if (!(global.fovy > 0)) return fail(fmt::format("visual global fovy should be positive {}", global.info));
  // The upper bound holds for perspective views only: 200 fails there but passes when
  // `orthographic` is set.
  if (!(global.fovy < 180) && !global.orthographic) {
    return fail(fmt::format("perspective visual global fovy should be less than 180 {}", global.info));
  }
  const Quality& quality = visual.quality;
  if (quality.dir_shadow_size == 0u) {
    return fail(fmt::format("visual quality shadowsize should be positive {}", quality.info));
  }
  if (quality.point_shadow_size == 0u) {
    return fail(fmt::format("visual quality pointshadowsize should be positive {}", quality.info));
  }
  const Mapping& map = visual.map;
  if (!(map.z_near > 0)) return fail(fmt::format("visual map znear should be positive {}", map.info));
  // The comparison is strict, so a far plane equal to the near one fails. With znear at 0.01, a
  // zfar of 0.01 is refused and 0.02 passes.
  if (!(map.z_far > map.z_near)) return fail(fmt::format("visual map zfar should be greater than znear {}", map.info));
  const VisualColor& rgba = visual.rgba;
  // A failed `c` is handed on as it is, so the first bad colour in this order is the one reported.
  if (auto c = validate_rgba("fog", rgba.fog, rgba.info); !c) return c;
  if (rgba.haze) {
    if (auto c = validate_rgba("haze", *rgba.haze, rgba.info); !c) return c;
  }
  if (auto c = validate_rgba("joint", rgba.joint, rgba.info); !c) return c;
  if (auto c = validate_rgba("bv", rgba.bv, rgba.info); !c) return c;
  return validate_rgba("contactforce", rgba.contact_force, rgba.info);
}

// Accepts exactly two forms: site1 with site2 and nothing else, or body1 with anchor and an
// optional body2. The order of the branches decides whether a wrong mix is reported as both kinds
// or as an incomplete one.
CheckResult validate(const EqualityConnect& c) {
  if (c.site1) {
    if (c.body1 || c.body2 || c.anchor) return fail(fmt::format(kBothKinds, c.info));
    if (!c.site2) return fail(fmt::format(kConnectEither, c.info));
    return {};
  }
  // With no site1 and no body, site2 beside an anchor is a mix of the two forms. A lone site2, a
  // lone anchor or nothing at all is merely incomplete.
  if (!c.body1 && !c.body2) {
    if (c.site2 && c.anchor) return fail(fmt::format(kBothKinds, c.info));
    return fail(fmt::format(kConnectEither, c.info));
  }
  if (c.site2) return fail(fmt::format(kBothKinds, c.info));
  // Only body2 was given. It cannot stand alone, since body1 is the required one.
  if (!c.body1) return fail(fmt::format(kConnectEither, c.info));
  // An unset body2 never equals a set body1, so leaving body2 out gets past this test.
  if (c.body2 == c.body1) return fail(same_body_message("connect", *c.body1, c.name, c.info));
  if (!c.anchor) return fail(fmt::format(kConnectEither, c.info));
  return {};
}

// Unlike connect, the body form needs body1 alone; body2, anchor and relpose are optional. Mixing
// is tested first, so the code below can look at one form at a time.
CheckResult validate(const EqualityWeld& w) {
  if ((w.site1 || w.site2) && (w.body1 || w.body2 || w.anchor || w.relpose)) {
    return fail(fmt::format(kBothKinds, w.info));
  }
  if (w.body1) {
    if (w.body2 == w.body1) return fail(same_body_message("weld", *w.body1, w.name, w.info));
    return {};
  }
  if (!w.body2 && !w.anchor && !w.relpose && w.site1 && w.site2) return {};
  // Reached with nothing set, with only one of the two sites, or with body2, anchor or relpose but
  // no body1.
  return fail(fmt::format("either site1/site2 or body1 and optional (body2, anchor, relpose) must be defined. {}", w.info));
}

}  // namespace mjcf_parser::model
