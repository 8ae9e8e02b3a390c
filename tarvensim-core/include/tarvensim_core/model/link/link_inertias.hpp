#pragma once

#include <utility>
#include <vector>

#include "tarven_utils/type_name.hpp"
#include "tarvensim_core/model/overridable_param.hpp"
#include "velkora_math/spatial/spatial_inertia.hpp"

namespace tarvensim_core::model::link {

/// Mass properties of every link in its own frame, in link order; the world link's
/// and those of links given no inertia are all zero. A world may override them.
class LinkInertias final : public OverridableParam<LinkInertias> {
public:
  LinkInertias() = default;
  explicit LinkInertias(std::vector<velkora_math::spatial::spatial_inertia::RigidBodyInertia> inertias)
      : inertias(std::move(inertias)) {}

  std::vector<velkora_math::spatial::spatial_inertia::RigidBodyInertia> inertias;
};

}  // namespace tarvensim_core::model::link

TARVEN_TYPE_NAME(tarvensim_core::model::link::LinkInertias, "tarvensim_core::model::link::LinkInertias");
