#include "tarvensim_core/algorithm/impulse_method/solver/primal_newton/contact_inputs.hpp"

#include <fmt/format.h>

#include "algorithm/impulse_method/check.hpp"
#include "tarven_utils/index_check.hpp"
#include "tarven_utils/fault.hpp"
#include "tarvensim_core/algorithm/impulse_method/solver/primal_newton/elliptic_cone.hpp"

namespace tarvensim_core::algorithm::impulse_method::solver::primal_newton {

namespace {

/// The contact's dimension, faulting when the record holds too many tangents.
std::uint64_t contact_dim(const ContactTangents& group) {
  const std::uint64_t d = std::uint64_t{group.tangent_count} + 1;
  if (d > kMaxContactDim)
    tarven_utils::fault(fmt::format("elliptic contact dimension {} exceeds supported maximum {}", d, kMaxContactDim));
  return d;
}

float tangent_mu(std::span<const constraint::TangentFriction> friction, std::uint64_t row) {
  const constraint::TangentFriction& record = tarven_utils::at_checked(friction, row);
  if (record.present == 0) tarven_utils::fault("contact tangent must carry friction metadata");
  return record.mu;
}

}  // namespace

std::uint64_t contact_row(std::uint64_t normal_row, const ContactTangents& group, std::uint64_t j) {
  return j == 0 ? normal_row : group.tangent_rows[j - 1];
}

ContactInputs fill_contact_inputs(std::uint64_t normal_row, const ContactTangents& group,
                                  std::span<const float> velocity, const constraint::UnilateralConstraintsView& uni,
                                  const ConstraintModel& model) {
  ContactInputs in;
  in.d = contact_dim(group);
  for (std::uint64_t j = 0; j < in.d; ++j) {
    const std::uint64_t row = contact_row(normal_row, group, j);
    in.t[j] = uni.J_uni.row(row).dot(velocity) + tarven_utils::at_checked(model.uni_references, row);
    in.D[j] = tarven_utils::at_checked(model.uni_weights, row);
    if (j > 0) in.mu[j - 1] = tangent_mu(uni.uni_tangent_friction, row);
  }
  return in;
}

ContactInputs fill_contact_affine_inputs(std::uint64_t normal_row, const ContactTangents& group,
                                         std::span<const constraint::TangentFriction> friction,
                                         std::span<const float> weights, std::span<const float> residuals,
                                         std::span<const float> step_products, float alpha) {
  ContactInputs in;
  in.d = contact_dim(group);
  for (std::uint64_t j = 0; j < in.d; ++j) {
    const std::uint64_t row = contact_row(normal_row, group, j);
    in.t[j] = tarven_utils::at_checked(residuals, row) + alpha * tarven_utils::at_checked(step_products, row);
    in.D[j] = tarven_utils::at_checked(weights, row);
    if (j > 0) in.mu[j - 1] = tangent_mu(friction, row);
  }
  return in;
}

float evaluate_constraint_cost(std::span<const float> velocity, const constraint::EqualityConstraintsView& eq,
                               const constraint::UnilateralConstraintsView& uni, const ConstraintModel& model) {
  float cost = 0.0f;
  for (std::uint64_t i = 0; i < eq.num_rows(); ++i) {
    const float t = eq.J_eq.row(i).dot(velocity) + tarven_utils::at_checked(eq.eq_position_error, i);
    cost += equality_row(t, tarven_utils::at_checked(model.eq_weights, i)).cost;
  }
  for (const std::uint64_t row : model.primary_rows) {
    const ContactTangents& group = model.contact_groups[row];
    if (group.tangent_count == 0) {
      const float t = uni.J_uni.row(row).dot(velocity) + model.uni_references[row];
      cost +=
          bounded_row(t, model.uni_weights[row], uni.uni_lambda_lower_bound[row], uni.uni_lambda_upper_bound[row]).cost;
    } else {
      const ContactInputs in = fill_contact_inputs(row, group, velocity, uni, model);
      cost += elliptic_cone_cost(in.residuals(), in.weights(), in.friction());
    }
  }
  return cost;
}

}  // namespace tarvensim_core::algorithm::impulse_method::solver::primal_newton
