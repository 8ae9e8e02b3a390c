#pragma once

// Compile-time check of a constraint's soft-constraint model: every value the step
// evaluates must give finite row parameters.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tarvensim_core/model/constraint/constraint_force_model.hpp"
#include "tarvensim_hl/vsd2model/vsd2model_plugin.hpp"

namespace tarvensim_hl::compile {

/// Whether the step evaluates the impedance curve of `model` as a curve: an
/// `Impedance` model with |dmax − d0| ≥ 0.001 and width ≥ 0.001. Any other model
/// (or a degenerate curve, whose impedance is the constant (d0 + dmax) / 2) does not.
bool evaluates_impedance_curve(const tarvensim_core::model::constraint::ConstraintForceModel& model);

/// Why the step cannot turn `model` into row parameters, or nothing when it can:
///   "{value} must be finite, got {v}"         any of the seven values (named by kind:
///                                             bounciness/erp, stiffness/damping,
///                                             then d0, dmax, width, middle, power;
///                                             unused trailing values "value {i}");
///   "impedance power must be at least 1, got {v}"   an evaluated curve (see above);
///   "impedance dmax must be above 0, got {v}"       likewise (dmax divides the impedance).
/// Degenerate curves are accepted whatever their power and dmax.
std::optional<std::string> force_model_problem(const tarvensim_core::model::constraint::ConstraintForceModel& model);

/// How compile errors name a record: `{kind} "{name}"` (the name in its debug form)
/// or, for an unnamed record, `{kind} #{index}` (its position in its list).
std::string record_owner(std::string_view kind, const std::optional<std::string>& name, std::uint64_t index);

/// `force_model_problem` as the compile error (`InvalidScene`)
///   "Invalid force model of {owner}: {problem}",
/// `owner` naming the record, e.g. `equality connect "grip"` or `tendon "t0"`.
vsd2model::BuildResult check_force_model(const tarvensim_core::model::constraint::ConstraintForceModel& model,
                                         std::string_view owner);

}  // namespace tarvensim_hl::compile
