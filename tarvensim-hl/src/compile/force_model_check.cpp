/*
 * Checks the parameters of a constraint force model before they reach the solver step, and words
 * the problem with the parameter's name and the record that owns it. Every parameter must be
 * finite; the further limits on an impedance apply only when its curve is actually evaluated. The
 * first problem found is the one reported.
 */
#include "tarvensim_hl/compile/force_model_check.hpp"

#include <array>
#include <cmath>
#include <cstddef>

#include <fmt/core.h>

#include "tarven_utils/text.hpp"
#include "tarvensim_hl/vsd2model/compile_error.hpp"

namespace tarvensim_hl::compile {

namespace {

using tarvensim_core::model::constraint::ConstraintForceKind;
using tarvensim_core::model::constraint::ConstraintForceModel;

// Thresholds below which the step treats the curve as the constant (d0 + dmax) / 2.
constexpr float kDegenerateSpan = 0.001f;

// Parameter slots mean different things per kind: slot 1 is the erp of a hard constraint but the
// damping of a spring. A slot without a name falls through to its number, so slot 4 of a spring
// reads "value 4".
std::string value_name(ConstraintForceKind kind, std::size_t index) {
  static constexpr std::array<const char*, 2> kHard{"bounciness", "erp"};
  static constexpr std::array<const char*, 2> kSpring{"stiffness", "damping"};
  static constexpr std::array<const char*, 7> kImpedance{"stiffness", "damping", "d0",   "dmax",
                                                         "width",     "middle",  "power"};
  switch (kind) {
    case ConstraintForceKind::Hard:
      if (index < kHard.size()) return kHard[index];
      break;
    case ConstraintForceKind::ForceSpring:
    case ConstraintForceKind::AccelerationSpring:
      if (index < kSpring.size()) return kSpring[index];
      break;
    case ConstraintForceKind::Impedance:
      return kImpedance[index];
  }
  return fmt::format("value {}", index);
}

}  // namespace

bool evaluates_impedance_curve(const ConstraintForceModel& model) {
  if (model.kind != ConstraintForceKind::Impedance) return false;
  const float d0 = model.params[2], dmax = model.params[3], width = model.params[4];
  // Both the span and the width must reach the threshold. With d0 0.9, dmax 0.95 and width 0.01
  // the curve counts; with d0 equal to dmax it does not, whatever the width.
  return std::fabs(dmax - d0) >= kDegenerateSpan && width >= kDegenerateSpan;
}

std::optional<std::string> force_model_problem(const ConstraintForceModel& model) {
  // All slots are checked, even those the kind gives no name to.
  for (std::size_t i = 0; i < model.params.size(); ++i) {
    if (!std::isfinite(model.params[i])) {
      return fmt::format("{} must be finite, got {}", value_name(model.kind, i),
                         tarven_utils::text::debug(model.params[i]));
    }
  }
  // On a degenerate curve power and dmax are not limited, so a power of 0.5 passes when d0 equals
  // dmax.
  if (!evaluates_impedance_curve(model)) return std::nullopt;
  const float dmax = model.params[3], power = model.params[6];
  if (!(power >= 1.0f)) {
    return fmt::format("impedance power must be at least 1, got {}", tarven_utils::text::debug(power));
  }
  if (!(dmax > 0.0f)) return fmt::format("impedance dmax must be above 0, got {}", tarven_utils::text::debug(dmax));
  return std::nullopt;
}

// Names the record for an error message; an unnamed joint at index 3 becomes "joint #3".
std::string record_owner(std::string_view kind, const std::optional<std::string>& name, std::uint64_t index) {
  if (name) return fmt::format("{} {}", kind, tarven_utils::text::debug(*name));
  return fmt::format("{} #{}", kind, index);
}

// Turns a found problem into an InvalidScene error, so a build step can return it directly.
vsd2model::BuildResult check_force_model(const ConstraintForceModel& model, std::string_view owner) {
  if (auto problem = force_model_problem(model)) {
    return std::unexpected(vsd2model::CompileError(
        vsd2model::InvalidScene{fmt::format("Invalid force model of {}: {}", owner, *problem)}));
  }
  return {};
}

}  // namespace tarvensim_hl::compile
