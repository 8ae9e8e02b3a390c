#include "mjcf2vsd/compile/tendon.hpp"

#include <cmath>

#include <fmt/core.h>

#include "mjcf_parser/elements/merge.hpp"
#include "tarven_utils/text.hpp"

namespace mjcf2vsd::compile::tendon {

namespace vsd_tendon = velkora_scene_descriptor::tendon;
namespace force = velkora_scene_descriptor::force;
namespace model = mjcf_parser::model;
using common::Result;

namespace {

/// A spring only when stiffness or damping is non-zero; both must be non-negative
/// (a NaN is neither, so it fails too).
Result<std::optional<force::StiffnessDamping>> spring(const model::Fixed& fixed) {
  const float k = fixed.stiffness.value_or(0.0f);
  const float d = fixed.damping.value_or(0.0f);
  if (k == 0.0f && d == 0.0f) return std::nullopt;
  if (!(k >= 0.0f)) return std::unexpected(common::compile_error("stiffness must be non-negative"));
  if (!(d >= 0.0f)) return std::unexpected(common::compile_error("damping must be non-negative"));
  return force::StiffnessDamping{k, d};
}

/// Rest length: none written = computed from the initial configuration; one value =
/// a fixed length; two = a dead band [lower, upper] in which the spring is slack.
Result<vsd_tendon::SpringLengthType> spring_length(const std::vector<float>& values) {
  if (values.empty()) return vsd_tendon::Automatic{};
  if (values.size() == 1) return vsd_tendon::Fixed{values[0]};
  const float lower = values[0];
  const float upper = values[1];
  if (!(lower <= upper)) {
    return std::unexpected(common::compile_error(
        fmt::format("Range lower bound must be less than or equal to upper bound: {}",
                    tarven_utils::text::debug(std::vector<float>{lower, upper}))));
  }
  return vsd_tendon::RestRange{{lower, upper}};
}

/// Friction loss is regularised by a damping-only reference: damping = 2 / t for a
/// time constant t (with d > 0), else the direct −d; the impedance kept is d0.
Result<force::ImpedanceDamping> friction_damping(const model::Fixed& fixed) {
  const auto [t, d] = common::written_over(fixed.solreffriction, common::DEFAULT_SOLREF);
  auto impedance =
      common::impedance_from_solimp(common::written_over(fixed.solimpfriction, common::DEFAULT_SOLIMP), fixed.info);
  if (!impedance) return std::unexpected(std::move(impedance.error()));
  const float damping = (t > 0.0f && d > 0.0f) ? 2.0f / t : -d;
  return force::ImpedanceDamping{damping, impedance->d0};
}

}  // namespace

Result<vsd_tendon::JointTendon> compile(const model::Fixed& fixed, const context::CompileOptions& options) {
  vsd_tendon::JointTendon out;

  auto limit_impedance =
      common::impedance_from_solimp(common::written_over(fixed.solimplimit, common::DEFAULT_SOLIMP), fixed.info);
  if (!limit_impedance) return std::unexpected(std::move(limit_impedance.error()));
  out.limit_force = {common::spring_from_solref(model::solreflimit(fixed)), *limit_impedance};

  auto spring_ = spring(fixed);
  if (!spring_) return std::unexpected(std::move(spring_.error()));
  out.spring = *spring_;

  auto length = spring_length(fixed.springlength);
  if (!length) return std::unexpected(std::move(length.error()));
  out.spring_length = *length;

  out.frictionloss = fixed.frictionloss.value_or(0.0f);

  auto friction = friction_damping(fixed);
  if (!friction) return std::unexpected(std::move(friction.error()));
  out.friction_damping = *friction;

  // The prefix is empty: the attributes are plainly `range` and `limited`.
  auto limit = common::obtain_range(fixed.limited.value_or(model::LimitedType::Auto), fixed.range,
                                    options.auto_limits, "");
  if (!limit) return std::unexpected(std::move(limit.error()));
  out.limit = *limit;

  for (const auto& node : fixed.joint) out.joints.push_back({node.joint, node.coef});
  out.name = fixed.name;
  return out;
}

Result<std::vector<vsd_tendon::JointTendon>> compile(std::vector<model::Tendon> sections,
                                                     const context::CompileOptions& options) {
  std::vector<vsd_tendon::JointTendon> tendons;
  const auto folded = model::fold_sections(std::move(sections));
  if (!folded) return tendons;
  for (const auto& fixed : folded->fixed) {
    auto tendon = compile(fixed, options);
    if (!tendon) return std::unexpected(std::move(tendon.error()));
    tendons.push_back(std::move(*tendon));
  }
  return tendons;
}

}  // namespace mjcf2vsd::compile::tendon
