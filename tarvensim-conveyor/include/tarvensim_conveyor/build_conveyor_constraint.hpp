#pragma once

#include "tarven_utils/type_name.hpp"
#include "tarvensim_core/anyset/storable.hpp"
#include "tarvensim_core/pipeline/constraints/plugin/constraint_plugin.hpp"

namespace tarvensim_conveyor {

/// Puts the driving joint of every conveyor in the island of each body touching
/// it, since the contact rows couple the joint's degree of freedom and the
/// body. Adds no rows of its own.
class BuildConveyorConstraint final
    : public tarvensim_core::anyset::Storable<BuildConveyorConstraint,
                                              tarvensim_core::pipeline::constraints::plugin::ConstraintPlugin> {
public:
  /// Unless `disable_constraints` or `disable_contacts`.
  bool is_active(const tarvensim_core::model::Model& model) const override;
  /// For each contact of a conveyor collider, unites the driving joint's
  /// articulation with the other link's (none for the world link 0). A
  /// conveyor collider on a mocap body faults with "conveyor cannot be a mocap".
  void build_constraint_island(tarvensim_core::pipeline::union_::UnionContext& ctx) const override;
};

}  // namespace tarvensim_conveyor

TARVEN_TYPE_NAME(tarvensim_conveyor::BuildConveyorConstraint, "tarvensim_conveyor::BuildConveyorConstraint");
