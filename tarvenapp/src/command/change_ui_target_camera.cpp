/*
 * Points the UI nodes at one camera by giving each a UiTargetCamera. The nodes are gathered first,
 * because inserting components while a query iterates could disturb it.
 */
#include "tarvenapp/command/change_ui_target_camera.hpp"

#include <vector>

#include "app_framework/ecs/query.hpp"
#include "app_framework/ui/node.hpp"

namespace tarvenapp::command {

namespace af = app_framework;

af::ecs::CommandResult ChangeUITargetCamera::apply(af::ecs::World& world) {
  const std::vector<af::ecs::Entity> nodes =
      af::ecs::query<af::ecs::Entity, af::ecs::With<af::ui::Node>>(world).entities();
  for (const af::ecs::Entity node : nodes) world.insert(node, af::ui::UiTargetCamera{camera});
  return {};
}

}  // namespace tarvenapp::command
