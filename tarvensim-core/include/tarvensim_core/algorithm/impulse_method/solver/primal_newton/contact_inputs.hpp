#pragma once

// Gathering a contact's residuals, weights and friction coefficients, and the
// whole constraint cost at a velocity.

#include <array>
#include <cstdint>
#include <span>

#include "tarvensim_core/algorithm/impulse_method/solver/primal_newton/constraint_model.hpp"

namespace tarvensim_core::algorithm::impulse_method::solver::primal_newton {

/// One contact's inputs to the cone, in row order (normal row, then its tangents).
struct ContactInputs {
  std::array<float, kMaxContactDim> t{};
  std::array<float, kMaxContactDim> D{};
  std::array<float, kMaxContactTangents> mu{};
  std::uint64_t d = 0;

  std::span<const float> residuals() const { return {t.data(), d}; }
  std::span<const float> weights() const { return {D.data(), d}; }
  std::span<const float> friction() const { return {mu.data(), d - 1}; }
};

/// Row j of the contact whose normal row is `normal_row`: 0 is the normal row.
std::uint64_t contact_row(std::uint64_t normal_row, const ContactTangents& group, std::uint64_t j);

/// The contact at `velocity`: t_j = J_row·v + uni_references[row]. Faults
/// "elliptic contact dimension {} exceeds supported maximum 6" and
/// "contact tangent must carry friction metadata".
ContactInputs fill_contact_inputs(std::uint64_t normal_row, const ContactTangents& group,
                                  std::span<const float> velocity, const constraint::UnilateralConstraintsView& uni,
                                  const ConstraintModel& model);

/// The contact at a line-search trial: t_j = r_j + α·s_j from the cached
/// residuals r and step products s of the unilateral rows.
ContactInputs fill_contact_affine_inputs(std::uint64_t normal_row, const ContactTangents& group,
                                         std::span<const constraint::TangentFriction> friction,
                                         std::span<const float> weights, std::span<const float> residuals,
                                         std::span<const float> step_products, float alpha);

/// The constraint part of the cost at `velocity` (Gauss term excluded): the
/// equality rows' costs, then each primary row's bounded-row or cone cost.
float evaluate_constraint_cost(std::span<const float> velocity, const constraint::EqualityConstraintsView& eq,
                               const constraint::UnilateralConstraintsView& uni, const ConstraintModel& model);

}  // namespace tarvensim_core::algorithm::impulse_method::solver::primal_newton
