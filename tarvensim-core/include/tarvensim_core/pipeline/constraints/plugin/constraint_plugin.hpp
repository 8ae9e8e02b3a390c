#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "tarven_utils/any.hpp"
#include "tarven_utils/mem/object/object_pools.hpp"
#include "tarven_utils/type_name.hpp"
#include "tarvensim_core/anyset/type_id.hpp"
#include "tarvensim_core/data/instance_state.hpp"
#include "tarvensim_core/data/pipeline_data.hpp"
#include "tarvensim_core/model/model.hpp"
#include "tarvensim_core/pipeline/constraints/buffer/generic_constraint_buffer.hpp"
#include "tarvensim_core/pipeline/plugin_set/generic_plugin_set.hpp"
#include "tarvensim_core/pipeline/union/union_context.hpp"

namespace tarvensim_core::pipeline::constraints::plugin {

/// What a plug-in works with while it appends its rows in `BuildConstraints`.
struct ConstraintBuildContext {
  const model::Model& model;
  data::InstanceState& world;
  data::PipelineData& pipeline_data;
  tarven_utils::mem::object::ObjectPoolsCell& pools;
  buffer::UnilateralBuffer& unilateral;
  buffer::EqualityBuffer& equality;
  /// The model's time step.
  float timestep;
};

/// A half-open range of buffer rows.
struct RowRange {
  std::uint64_t start = 0;
  std::uint64_t end = 0;

  std::uint64_t size() const { return end - start; }
};

/// What a plug-in reads back after the solve: the solved impulses of its own rows.
/// Impulses are in island order; a row map takes a buffer row to its island-order
/// position, so the plug-in's k-th row of a kind has the impulse
/// impulses[map[range.start + k]].
struct ConstraintSolvedContext {
  const model::Model& model;
  std::span<const float> unilateral_impulses;
  std::span<const std::uint64_t> unilateral_row_map;
  RowRange unilateral_rows;
  std::span<const float> equality_impulses;
  std::span<const std::uint64_t> equality_row_map;
  RowRange equality_rows;
  data::InstanceState& world;
  data::PipelineData& pipeline_data;

  /// Solved impulse of the plug-in's k-th unilateral row (k below the range's size).
  float unilateral_impulse(std::uint64_t k) const {
    return impulse_of_row(unilateral_impulses, unilateral_row_map, unilateral_rows, k);
  }
  /// Solved impulse of the plug-in's k-th equality row.
  float equality_impulse(std::uint64_t k) const {
    return impulse_of_row(equality_impulses, equality_row_map, equality_rows, k);
  }

private:
  /// impulses[map[range.start + k]], every index checked ("row {k} of a plug-in's
  /// {n} rows has no solved impulse"); inline, as plug-ins read every row's impulse.
  static float impulse_of_row(std::span<const float> impulses, std::span<const std::uint64_t> map, RowRange range,
                              std::uint64_t k) {
    const std::uint64_t row = range.start + k;
    if (k >= range.size() || row >= map.size() || map[row] >= impulses.size()) no_solved_impulse(k, range.size());
    return impulses[map[row]];
  }
  [[noreturn]] static void no_solved_impulse(std::uint64_t k, std::uint64_t rows);
};

/// A contributor of constraint rows (contacts, joint limits, friction loss,
/// equality constraints, tendons, ...). It couples articulations in the union
/// stage, appends its rows to the two row buffers in the build stage and reads
/// back the solved impulses of its rows after the solve. Plug-in objects live in
/// the model and are shared read-only by every thread: per-world state lives in
/// the world, per-step scratch in the pipeline data. Implementations derive from
/// `anyset::Storable<Plugin, ConstraintPlugin>`.
class ConstraintPlugin : public tarven_utils::any::AsAny {
public:
  virtual anyset::TypeId type_id() const = 0;
  virtual std::unique_ptr<ConstraintPlugin> clone_box() const = 0;

  /// The name rows are reported under; "unnamed" unless overridden.
  virtual std::string_view name() const { return "unnamed"; }
  /// Whether the plug-in takes part in the steps of `model`.
  virtual bool is_active(const model::Model& model) const = 0;
  /// Unites the articulations the plug-in's constraints couple (UnionStage).
  virtual void build_constraint_island(union_::UnionContext& ctx) const = 0;
  /// Appends the plug-in's rows; nothing by default.
  virtual void build_constraints(ConstraintBuildContext& ctx) const { (void)ctx; }
  /// Reads back the solved impulses of the plug-in's rows; nothing by default.
  virtual void post_constraint_solved(ConstraintSolvedContext& ctx) const { (void)ctx; }
};

using ConstraintPluginSet = plugin_set::GenericPluginSet<ConstraintPlugin>;

}  // namespace tarvensim_core::pipeline::constraints::plugin

TARVEN_TYPE_NAME(tarvensim_core::pipeline::constraints::plugin::ConstraintPlugin,
                 "tarvensim_core::pipeline::constraints::plugin::ConstraintPlugin");
