#pragma once

// The constraint part of the primal Newton cost: per-row weights and references,
// contact groups, and the cost of equality and bounded unilateral rows.
//
// Every row k has a residual t = J_k·v + reference and a weight D = 1/R, R being
// the row's regularised inverse effective mass s·(J_k·M⁻¹·J_kᵀ) + a. A row's cost
// is the least ½·f²/D + f·t over its admissible forces f, so its force is
// f = −∂cost/∂t and its curvature ∂²cost/∂t².

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "algebra_sparse/diagonal.hpp"
#include "tarvensim_core/algorithm/impulse_method/solver/constraint/unilateral_constraints_view.hpp"

namespace tarvensim_core::algorithm::impulse_method::solver::primal_newton {

/// Most tangent rows one contact may carry; a contact has at most 1 + 5 rows.
inline constexpr std::uint64_t kMaxContactTangents = 5;
inline constexpr std::uint64_t kMaxContactDim = kMaxContactTangents + 1;

/// State of a contact or of a plain bounded row.
enum Zone : std::uint8_t {
  /// Contact separated, or bounded row clamped at a bound: no curvature.
  kZoneFree = 0,
  /// Every row an independent quadratic.
  kZoneQuadratic = 1,
  /// Contact on the cone surface: one coupled block.
  kZoneCone = 2,
};

/// The tangent rows of a contact, recorded at its normal row.
struct ContactTangents {
  std::array<std::uint64_t, kMaxContactTangents> tangent_rows{};
  std::uint8_t tangent_count = 0;
};

/// Per-solve cost data of an island's rows, rebuilt by `prepare` at every solve.
struct ConstraintModel {
  std::vector<float> eq_weights;
  std::vector<float> uni_weights;
  /// A unilateral row's residual is t = J·v + uni_references[row].
  std::vector<float> uni_references;
  /// One record per unilateral row; only a contact's normal row has tangents.
  std::vector<ContactTangents> contact_groups;
  /// Every unilateral row that is not a tangent row, ascending: a plain bounded
  /// row when its record has no tangents, else a contact's normal row.
  std::vector<std::uint64_t> primary_rows;

  /// Empties every vector, keeping capacity.
  void reset();

  /// Weights, references and contact groups of the island's rows; `inv_mass` is
  /// the block-diagonal inverse of the damped mass matrix, `v_start` the velocity
  /// before the solve. Faults "contact has more than 5 tangent constraints".
  void prepare(const constraint::EqualityConstraintsView& eq, const constraint::UnilateralConstraintsView& uni,
               const algebra_sparse::diagonal::DiagonalBlockMatrixView<float>& inv_mass,
               std::span<const float> v_start);
};

/// A = J·M⁻¹·Jᵀ for one sparse row over the blocks of M⁻¹ (0 for an empty row).
float effective_inverse_mass(const algebra_sparse::csv::CsVecView<float>& row,
                             const algebra_sparse::diagonal::DiagonalBlockMatrixView<float>& inv_mass);

/// D = 1 / max(R, 1e-6·max(|A|, 1e-20)) with R = (scale − 1)·max(|A|, floor) + add
/// (`common::row_regularization`), NaN operands of max ignored.
float row_weight(float A, float scale, float add, float floor);

/// Force, curvature and cost of one row at its residual.
struct RowEvaluation {
  float force = 0.0f;
  float curvature = 0.0f;
  float cost = 0.0f;
};

/// Equality row: f = −D·t, curvature D, cost ½·D·t².
RowEvaluation equality_row(float t, float D);

/// Bounded row: the unclamped force y = −D·t if lo ≤ y ≤ hi (quadratic, curvature D),
/// else the bound it crosses with the cost continued linearly and curvature 0.
RowEvaluation bounded_row(float t, float D, float lo, float hi);

}  // namespace tarvensim_core::algorithm::impulse_method::solver::primal_newton
