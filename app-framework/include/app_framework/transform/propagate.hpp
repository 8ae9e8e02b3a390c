#pragma once

// Propagation down the hierarchy, from every root (an entity without ChildOf) in
// depth-first order. Outcomes are written with set_if_neq, so an unchanged pose or
// visibility is not marked changed.

#include "app_framework/app/plugin.hpp"
#include "app_framework/ecs/world.hpp"
#include "tarven_utils/type_name.hpp"

namespace app_framework::transform {

/// GlobalTransform of every entity with a Transform; a child without Transform ends
/// the walk below it.
void propagate_transforms(ecs::World& world);
/// InheritedVisibility of every entity with a Visibility.
void propagate_visibility(ecs::World& world);

/// Runs both propagations in PostUpdate, in the set "TransformPropagate".
class TransformPlugin final : public app::Plugin {
public:
  void build(app::App& app) override;
};

}  // namespace app_framework::transform

TARVEN_TYPE_NAME(app_framework::transform::TransformPlugin, "app_framework::transform::TransformPlugin");
