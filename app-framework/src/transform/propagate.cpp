/*
 * Computes each entity's world transform and effective visibility from its own setting and its
 * parent's result. Both systems share one walk, which uses an explicit stack instead of recursion
 * and hands a state down from the roots. They run in PostUpdate, in the set TransformPropagate.
 */
#include "app_framework/transform/propagate.hpp"

#include <utility>
#include <vector>

#include "app_framework/app/app.hpp"
#include "app_framework/ecs/query.hpp"
#include "app_framework/transform/hierarchy.hpp"
#include "app_framework/transform/transform.hpp"
#include "app_framework/transform/visibility.hpp"

namespace app_framework::transform {

namespace {

/// Calls visit(entity, parent_state) down from each root carrying `Root`, passing what
/// visit returned for the parent; a visit returning nothing stops the walk below it.
template <class Root, class State, class Visit>
void walk_down(ecs::World& world, State root_state, Visit visit) {
  std::vector<std::pair<ecs::Entity, State>> stack;
  // An entity with a ChildOf is never a start; it is reached through its parent's Children list.
  for (ecs::Entity root : ecs::query<ecs::Entity, ecs::With<Root>, ecs::Without<ChildOf>>(world).entities())
    stack.emplace_back(root, root_state);
  while (!stack.empty()) {
    auto [entity, parent_state] = std::move(stack.back());
    stack.pop_back();
    std::optional<State> state = visit(entity, parent_state);
    if (!state) continue;
    if (const Children* children = world.get<Children>(entity))
      for (auto it = children->entities.rbegin(); it != children->entities.rend(); ++it)
        stack.emplace_back(*it, *state);
  }
}

}  // namespace

void propagate_transforms(ecs::World& world) {
  walk_down<Transform>(world, Eigen::Affine3f::Identity(),
                       [&](ecs::Entity e, const Eigen::Affine3f& parent) -> std::optional<Eigen::Affine3f> {
                         const Transform* local = world.get<Transform>(e);
                         // An entity without a Transform breaks the chain: its descendants are not
                         // updated through it.
                         if (!local) return std::nullopt;
                         // The parent goes on the left, so the local transform applies first and
                         // the parent's after it.
                         GlobalTransform global{parent * local->affine()};
                         // Written only when the value differs, so unchanged entities are not
                         // marked as changed. Without a GlobalTransform nothing is stored, but the
                         // result still goes down to the children.
                         if (auto slot = world.get_mut<GlobalTransform>(e)) slot->set_if_neq(global);
                         return global.affine;
                       });
}

void propagate_visibility(ecs::World& world) {
  walk_down<Visibility>(world, true, [&](ecs::Entity e, bool parent_visible) -> std::optional<bool> {
    const Visibility* asked = world.get<Visibility>(e);
    if (!asked) return std::nullopt;
    // Visible overrides a hidden parent: under a Hidden root, a Visible child is shown, and so are
    // its Inherited children.
    const bool visible = asked->mode == Visibility::Mode::Visible ||
                         (asked->mode == Visibility::Mode::Inherited && parent_visible);
    if (auto slot = world.get_mut<InheritedVisibility>(e)) slot->set_if_neq(InheritedVisibility{visible});
    return visible;
  });
}

void TransformPlugin::build(app::App& app) {
  app.add_systems(app::PostUpdate,
                  app::group(app::system("propagate_transforms", propagate_transforms).in_set("TransformPropagate"),
                             app::system("propagate_visibility", propagate_visibility).in_set("TransformPropagate")));
}

}  // namespace app_framework::transform
