#pragma once

#include <vector>

#include "tarven_utils/type_name.hpp"
#include "tarvensim_core/anyset/storable.hpp"
#include "tarvensim_core/pipeline/constraints/plugin/constraint_plugin.hpp"
#include "tarvensim_hl/vsd2model/vsd2model_plugin.hpp"

namespace tarvensim::plugins::pickdrag {

/// The rows of an active drag. With a the grabbed point in world coordinates,
/// e = a − target and u the point's velocity, one equality row per world axis n:
/// force parameters from the drag's force model at error e·n and velocity u·n, and
/// Jacobian entries J_d = (a × n)·ω_d + n·v_d over the degrees of freedom d moving
/// the dragged link (root side first), keeping only |J_d| > 0.1. A row left
/// without entries is dropped.
class BuildPickDragConstraint final
    : public tarvensim_core::anyset::Storable<BuildPickDragConstraint,
                                              tarvensim_core::pipeline::constraints::plugin::ConstraintPlugin> {
public:
  bool is_active(const tarvensim_core::model::Model& model) const override;
  /// A drag couples nothing but the dragged link's own articulation.
  void build_constraint_island(tarvensim_core::pipeline::union_::UnionContext& ctx) const override;
  void build_constraints(tarvensim_core::pipeline::constraints::plugin::ConstraintBuildContext& ctx) const override;
};

/// Compile step that registers `BuildPickDragConstraint` among the model's
/// constraint plug-ins.
class PickDragPlugin final : public tarvensim_hl::vsd2model::PluginBase<PickDragPlugin> {
public:
  tarvensim_hl::vsd2model::BuildResult build(tarvensim_hl::vsd2model::BuildContext& context) override;
};

}  // namespace tarvensim::plugins::pickdrag

TARVEN_TYPE_NAME(tarvensim::plugins::pickdrag::BuildPickDragConstraint,
                 "tarvensim::plugins::pickdrag::BuildPickDragConstraint");
TARVEN_TYPE_NAME(tarvensim::plugins::pickdrag::PickDragPlugin, "tarvensim::plugins::pickdrag::PickDragPlugin");
