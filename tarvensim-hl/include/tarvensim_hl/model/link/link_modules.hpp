#pragma once

// Per-user-link tables the link-tree step stores in the model.

#include <vector>

#include "tarven_utils/type_name.hpp"
#include "tarvensim_core/anyset/storable.hpp"
#include "tarvensim_core/model/overridable_param.hpp"
#include "tarvensim_core/plugin/module.hpp"
#include "tarvensim_hl/model/pose.hpp"
#include "velkora_math/spatial/spatial_inertia.hpp"

namespace tarvensim_hl::model::link {

/// Per user link, its own rigid-body inertia about the link origin, before any
/// merging (zero for links that end up in the world and for a mocap root).
class ApparentLinkInertias final : public tarvensim_core::model::OverridableParam<ApparentLinkInertias> {
public:
  ApparentLinkInertias() = default;
  explicit ApparentLinkInertias(std::vector<velkora_math::spatial::spatial_inertia::RigidBodyInertia> inertias)
      : inertias(std::move(inertias)) {}

  std::vector<velkora_math::spatial::spatial_inertia::RigidBodyInertia> inertias;
};

/// Per user link, its world pose with every joint at its reference position.
class InitialLinkWorldPoses final
    : public tarvensim_core::anyset::Storable<InitialLinkWorldPoses, tarvensim_core::plugin::Module> {
public:
  InitialLinkWorldPoses() = default;
  explicit InitialLinkWorldPoses(std::vector<Pose> poses) : poses(std::move(poses)) {}

  std::vector<Pose> poses;
};

}  // namespace tarvensim_hl::model::link

TARVEN_TYPE_NAME(tarvensim_hl::model::link::ApparentLinkInertias, "tarvensim_hl::model::link::ApparentLinkInertias");
TARVEN_TYPE_NAME(tarvensim_hl::model::link::InitialLinkWorldPoses, "tarvensim_hl::model::link::InitialLinkWorldPoses");
