#pragma once

// The document one dumped island solve is written as: the solver options, every
// input array of the island, the results and a label per constraint row.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "algebra_sparse/csm.hpp"
#include "algebra_sparse/diagonal.hpp"

namespace tarvensim_core::algorithm::impulse_method::solver::dump {

/// A CSR matrix: row_offsets has rows + 1 entries, the first 0.
struct CsrDump {
  std::vector<std::uint64_t> row_offsets;
  std::vector<std::uint64_t> col_indices;
  std::vector<float> values;
  std::uint64_t n_cols = 0;
};

/// A block-diagonal matrix: every block column by column, blocks in order.
struct BlockDiagonalDump {
  std::vector<float> values;
  /// 0, then the end row of each block.
  std::vector<std::uint64_t> block_row_offsets;
  /// 0, then the running value count after each block.
  std::vector<std::uint64_t> block_element_offsets;
};

struct SolverOptionsDump {
  float dt = 0.0f;
  std::uint64_t max_iterations = 0;
  float tolerance = 0.0f;
  float relaxation = 0.0f;
};

struct FrictionDump {
  float friction = 0.0f;
  std::uint64_t normal_jacobi_index = 0;
};

struct SolverDumpInput {
  /// The free velocity of the solve.
  std::vector<float> v;
  BlockDiagonalDump inv_h;
  CsrDump J_uni;
  CsrDump J_eq;
  std::vector<float> lambda;
  /// None without equality rows.
  std::optional<std::vector<float>> eq_lambda;
  std::vector<float> uni_bounciness;
  /// Row i: uni_bounciness_i · (J_uni row i · v before the solve).
  std::vector<float> uni_velocity_bias;
  std::vector<float> uni_position_error;
  std::vector<float> uni_inv_eff_mass_scale;
  std::vector<float> uni_inv_eff_mass_add;
  std::vector<float> uni_inv_eff_mass_floor;
  std::vector<float> uni_lambda_lower_bound;
  std::vector<float> uni_lambda_upper_bound;
  std::vector<std::optional<FrictionDump>> uni_tangent_friction;
  std::vector<float> eq_position_error;
  std::vector<float> eq_inv_eff_mass_scale;
  std::vector<float> eq_inv_eff_mass_add;
};

struct IterationResultDump {
  bool discoverage = false;
  float residual = 0.0f;
  std::uint64_t num_iter = 0;
};

struct SolverDumpOutput {
  std::vector<float> velocity;
  std::vector<float> lambda;
  std::optional<std::vector<float>> eq_lambda;
  IterationResultDump equality_iter_result;
  IterationResultDump unilateral_iter_result;
};

struct RowLabel {
  std::uint64_t index = 0;
  std::uint64_t global_index = 0;
  /// "equality", "normal" or "coulomb_tangent".
  std::string kind;
  /// "eq[i]" or "uni[i] <kind>".
  std::string label;
  std::optional<std::uint64_t> normal_jacobi_index;
};

struct RowLabels {
  std::vector<RowLabel> equality;
  std::vector<RowLabel> unilateral;
};

struct SolverDump {
  std::uint64_t schema_version = 1;
  std::uint64_t sequence = 0;
  std::string scene;
  /// "primal_newton" or "primal_newton_sparse".
  std::string backend;
  /// "PGS", "PVSOR", "PSOR" or "Newton".
  std::string solver_type;
  SolverOptionsDump options;
  SolverDumpInput input;
  SolverDumpOutput output;
  RowLabels row_labels;
};

/// The matrix's rows in order; a row whose entry range leaves the entry arrays faults.
CsrDump csr_dump(const algebra_sparse::csm::CsrMatrixView<float>& matrix);

/// The blocks in order; no blocks gives [], [0], [0].
BlockDiagonalDump block_diagonal_dump(const algebra_sparse::diagonal::DiagonalBlockMatrixView<float>& matrix);

/// The labels of m_e equality rows and of the unilateral rows with these
/// friction records (global index of unilateral row i: m_e + i).
RowLabels row_labels(std::uint64_t num_equality, const std::vector<std::optional<FrictionDump>>& friction);

/// The JSON text: members in declaration order, one member or element per line,
/// two spaces per level, shortest round-trip floats, non-finite floats as null,
/// empty arrays as [], no newline after the closing brace.
std::string to_json(const SolverDump& dump);

}  // namespace tarvensim_core::algorithm::impulse_method::solver::dump
