#include "tarvensim_core/pipeline/constraints/force/ranged_forces.hpp"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>

#include <fmt/core.h>

#include "pipeline/constraints/force/impedance_curve.hpp"
#include "tarven_utils/fault.hpp"
#include "tarvensim_core/pipeline/constraints/force/ranged_force.hpp"

namespace tarvensim_core::pipeline::constraints::force {

namespace {

using model::constraint::ConstraintForceKind;
using model::constraint::ConstraintForceModel;

/// Whether two models have the same bits: rows under either have the same parameters.
bool same_model(const ConstraintForceModel& a, const ConstraintForceModel& b) {
  return std::memcmp(&a, &b, sizeof(ConstraintForceModel)) == 0;
}

/// Up to eight rows under one impedance model whose curve is not flat at 0, one a lane.
/// What depends on the model alone (its clamped damping, its curve's tests) is taken once
/// a block; each step of `ranged_force`'s formula then runs over every lane before the
/// next step: the divisions in loops of their own, which the compiler forms in packets
/// (IEEE divisions, the scalar ones' bits), and the lanes' `powf` calls one after another,
/// none waiting on the one before.
class CurveBlock {
public:
  static constexpr std::size_t kLanes = 8;

  /// Whether the block's rows are under `model`.
  bool holds(const ConstraintForceModel& model) const { return model_ != nullptr && same_model(*model_, model); }
  bool full() const { return count_ == kLanes; }

  /// Empties the block for rows under `model`.
  void start(const ConstraintForceModel& model, bool damping_clamp, float h) {
    model_ = &model;
    curve_ = ImpedanceCurve(model);
    k_ = model.params[0];
    c_ = damping_clamp ? clamped_damping(model.params[0], model.params[1], h) : model.params[1];
    count_ = 0;
  }

  void add(std::size_t index, const RangedForceRow& row) {
    indices_[count_] = index;
    e_[count_] = row.position_error;
    v_[count_] = row.velocity;
    ++count_;
  }

  /// Writes the lanes' rows' parameters and empties the lanes.
  void form(std::pair<float, float> bounds, float h, std::span<UnilateralForceParams> params) {
    const std::size_t count = count_;
    if (curve_.is_flat()) {
      for (std::size_t l = 0; l < count; ++l) d_[l] = curve_.flat_impedance();
    } else {
      const float width = curve_.width;
      for (std::size_t l = 0; l < count; ++l) x_[l] = std::fabs(e_[l]) / width;
      for (std::size_t l = 0; l < count; ++l) {
        const ImpedanceCurve::Slope slope = curve_.slope_at(x_[l]);
        pieces_[l] = slope.piece;
        numerator_[l] = slope.numerator;
        denominator_[l] = slope.denominator;
      }
      for (std::size_t l = 0; l < count; ++l) quotient_[l] = numerator_[l] / denominator_[l];
      for (std::size_t l = 0; l < count; ++l) d_[l] = curve_.impedance_on(pieces_[l], x_[l], quotient_[l]);
    }
    // r = d/dmax, D = d + h c r: diag_scale 1 + (1 − d)/D, bias (e h k r² − v d)/D.
    const float dmax = curve_.dmax;
    for (std::size_t l = 0; l < count; ++l) {
      const float d = d_[l];
      const float r = d / dmax;
      const float big_d = d + h * c_ * r;
      diag_scale_[l] = 1.0f + (1.0f - d) / big_d;
      bias_[l] = (e_[l] * h * k_ * (r * r) - v_[l] * d) / big_d;
    }
    for (std::size_t l = 0; l < count; ++l) {
      UnilateralForceParams& row = params[indices_[l]];
      row = UnilateralForceParams{};
      row.lower = bounds.first;
      row.upper = bounds.second;
      row.diag_scale = diag_scale_[l];
      row.bias = bias_[l];
    }
    count_ = 0;
  }

private:
  const ConstraintForceModel* model_ = nullptr;
  ImpedanceCurve curve_{ConstraintForceModel{}};
  float k_ = 0.0f;
  float c_ = 0.0f;
  std::size_t count_ = 0;
  std::array<std::size_t, kLanes> indices_;
  std::array<ImpedanceCurve::Piece, kLanes> pieces_;
  std::array<float, kLanes> e_, v_, x_, numerator_, denominator_, quotient_, d_, diag_scale_, bias_;
};

}  // namespace

void ranged_forces(std::span<const RangedForceRow> rows, std::pair<float, float> bounds, bool damping_clamp,
                   float timestep, std::span<UnilateralForceParams> params) {
  if (rows.size() != params.size()) {
    tarven_utils::fault(fmt::format("ranged_forces: {} rows, {} parameters", rows.size(), params.size()));
  }
  const float h = timestep;
  // Rows under the block's model join it; a row under another model on a curve ends it
  // and starts its own.
  CurveBlock block;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const RangedForceRow& row = rows[i];
    const ConstraintForceModel& model = *row.model;
    if (!block.holds(model)) {
      if (model.kind != ConstraintForceKind::Impedance || ImpedanceCurve(model).is_flat_at_zero()) {
        params[i] = ranged_force(model, bounds, damping_clamp, row.position_error, row.velocity, h);
        continue;
      }
      block.form(bounds, h, params);
      block.start(model, damping_clamp, h);
    }
    block.add(i, row);
    if (block.full()) block.form(bounds, h, params);
  }
  block.form(bounds, h, params);
}

}  // namespace tarvensim_core::pipeline::constraints::force
