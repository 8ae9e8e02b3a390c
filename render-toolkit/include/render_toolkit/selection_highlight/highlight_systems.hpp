#pragma once

// The systems of SelectionHighlightPlugin<T>, chained in PickingLast in this order.

#include <optional>
#include <tuple>

#include "app_framework/app/system_param.hpp"
#include "app_framework/pbr/material.hpp"
#include "app_framework/picking/hover.hpp"
#include "render_toolkit/scene_selection/scene_selection.hpp"
#include "render_toolkit/selection_highlight/highlightable.hpp"
#include "render_toolkit/selection_highlight/selection_highlight.hpp"

namespace render_toolkit::selection_highlight {

namespace highlight_detail {

/// Points the entity's material at `handle`, stamping a change only when it differs.
template <class T>
void show(app_framework::ecs::Mut<app_framework::pbr::MeshMaterial3d<T>>& material,
          const app_framework::asset::Handle<T>& handle) {
  if (!(material.read().handle == handle)) material->handle = handle;
}

}  // namespace highlight_detail

/// Every entity that became Highlightable with a material of type T remembers that material.
template <class T>
void get_initial_highlight_asset(
    app_framework::ecs::Query<std::tuple<app_framework::ecs::Entity, app_framework::pbr::MeshMaterial3d<T>>,
                              app_framework::ecs::Added<Highlightable>>
        added,
    app_framework::ecs::Commands commands) {
  for (const auto& [entity, material] : added.items())
    commands.entity(entity).insert(InitialHighlight<T>{material.handle});
}

/// An unselected entity whose interaction changed shows the chosen `hovered` or `pressed`
/// material, or its own. Selected entities keep their selected material.
template <class T>
void update_highlight_assets(
    app_framework::app::Res<GlobalSelectionHighlight<T>> global,
    app_framework::ecs::Query<std::tuple<app_framework::ecs::Mut<app_framework::pbr::MeshMaterial3d<T>>,
                                         app_framework::picking::PickingInteraction, InitialHighlight<T>,
                                         scene_selection::ScenePickSelection,
                                         app_framework::ecs::Maybe<SelectionHighlight<T>>>,
                              app_framework::ecs::Changed<app_framework::picking::PickingInteraction>>
        entities) {
  entities.for_each([&](auto material, app_framework::picking::PickingInteraction interaction,
                        const InitialHighlight<T>& initial, const scene_selection::ScenePickSelection& selection,
                        const SelectionHighlight<T>* own) {
    if (selection.selected) return;
    highlight_detail::show(material, chosen_for(interaction, own, *global).value_or(initial.initial));
  });
}

/// An entity whose selection or interaction changed: selected, it shows the chosen
/// `selected` material or its own; unselected, the material of its interaction (as
/// update_highlight_assets chooses it), so an entity deselected under the pointer does
/// not keep its selected material.
template <class T>
void update_selection(
    app_framework::app::Res<GlobalSelectionHighlight<T>> global,
    app_framework::ecs::Query<
        std::tuple<app_framework::ecs::Entity, app_framework::ecs::Mut<app_framework::pbr::MeshMaterial3d<T>>,
                   app_framework::ecs::Ref<scene_selection::ScenePickSelection>, InitialHighlight<T>,
                   app_framework::ecs::Maybe<SelectionHighlight<T>>>>
        entities,
    app_framework::ecs::Query<app_framework::ecs::Ref<app_framework::picking::PickingInteraction>> interactions) {
  entities.for_each([&](app_framework::ecs::Entity entity, auto material,
                        app_framework::ecs::Ref<scene_selection::ScenePickSelection> selection,
                        const InitialHighlight<T>& initial, const SelectionHighlight<T>* own) {
    const auto interaction = interactions.get(entity);
    if (!selection.is_changed() && !(interaction && std::get<0>(*interaction).is_changed())) return;
    const auto state = interaction ? *std::get<0>(*interaction) : app_framework::picking::PickingInteraction::None;
    const std::optional<app_framework::asset::Handle<T>> shown =
        selection->selected ? chosen(own, *global, &HighlightMaterials<T>::selected) : chosen_for(state, own, *global);
    highlight_detail::show(material, shown.value_or(initial.initial));
  });
}

}  // namespace render_toolkit::selection_highlight
