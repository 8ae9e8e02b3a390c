#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "tarven_utils/type_name.hpp"
#include "tarvensim_core/anyset/storable.hpp"
#include "tarvensim_core/data/any_pipeline_data.hpp"
#include "tarvensim_core/pipeline/implicit_damping_force/joint_damper_rows.hpp"

namespace tarvensim_core::pipeline::implicit_damping_force {

/// Faults with "damping row {r} out of range ({rows})"; out of line.
[[noreturn]] void damping_row_out_of_range(std::uint64_t r, std::uint64_t rows);

/// The step's implicit dampers: row r is a direction J_r over the degrees of
/// freedom (a sparse row) with damping value b_r, the damper's force being
/// −b_r J_rᵀ J_r v, taken at the end-of-step velocity by the solver.
class ImplicitDampingForces final : public anyset::Storable<ImplicitDampingForces, data::AnyPipelineData> {
public:
  /// No rows over `dofs` degrees of freedom; the kept joint rows stay. Inline: called every
  /// step, and for a model without dampers the whole of the step's work on the record.
  void reset(std::uint64_t dofs) {
    damping.clear();
    dof_indices.clear();
    row_offsets.assign(1, 0);
    coefficients.clear();
    num_dofs = dofs;
  }

  std::uint64_t row_count() const { return damping.size(); }
  /// Row r's degrees of freedom and values; a row past the end faults with
  /// "damping row {r} out of range ({rows})". Inline: read for every damper of a step.
  std::span<const std::uint64_t> row_dofs(std::uint64_t r) const {
    if (r >= row_count()) damping_row_out_of_range(r, row_count());
    return std::span(dof_indices).subspan(row_offsets[r], row_offsets[r + 1] - row_offsets[r]);
  }
  std::span<const float> row_coefficients(std::uint64_t r) const {
    if (r >= row_count()) damping_row_out_of_range(r, row_count());
    return std::span(coefficients).subspan(row_offsets[r], row_offsets[r + 1] - row_offsets[r]);
  }

  /// b of each row.
  std::vector<float> damping;
  /// Degree of freedom of each stored entry, in the order the plug-in listed them.
  std::vector<std::uint64_t> dof_indices;
  /// Row r owns entries row_offsets[r] … row_offsets[r + 1] − 1; starts as [0].
  std::vector<std::uint64_t> row_offsets{0};
  /// Value of each stored entry (magnitude above 1e-4).
  std::vector<float> coefficients;
  /// The world's degree-of-freedom count.
  std::uint64_t num_dofs = 0;
  /// The joint dampers' rows, kept from step to step for the model they were gathered for
  /// (`reset` leaves them).
  JointDamperRows joint_rows;
};

}  // namespace tarvensim_core::pipeline::implicit_damping_force

TARVEN_TYPE_NAME(tarvensim_core::pipeline::implicit_damping_force::ImplicitDampingForces,
                 "tarvensim_core::pipeline::implicit_damping_force::ImplicitDampingForces");
