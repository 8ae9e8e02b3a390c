#pragma once

// The materials of highlighting: a highlightable mesh shows the "hovered", "pressed" or
// "selected" material of its set while the pointer is over it, presses it, or while it
// is selected, and its own material (InitialHighlight) otherwise. A field of the set is
// chosen from the entity's SelectionHighlight when that has it, else from the
// GlobalSelectionHighlight, else there is none: the entity shows its own material.

#include <optional>

#include "app_framework/app/system_param.hpp"
#include "app_framework/asset/handle.hpp"
#include "app_framework/picking/hover.hpp"

namespace render_toolkit::selection_highlight {

/// The entity's own material of type T, captured when it became Highlightable.
template <class T>
struct InitialHighlight {
  app_framework::asset::Handle<T> initial;
};

/// Three optional materials of type T, one per state a highlight shows.
template <class T>
struct HighlightMaterials {
  std::optional<app_framework::asset::Handle<T>> hovered;
  std::optional<app_framework::asset::Handle<T>> pressed;
  std::optional<app_framework::asset::Handle<T>> selected;
};

/// The app's highlight set (resource), made once at start-up.
template <class T>
struct GlobalSelectionHighlight : HighlightMaterials<T> {};

/// An entity's own highlight set; each field it sets overrides the global one.
template <class T>
struct SelectionHighlight : HighlightMaterials<T> {};

/// The chosen material of `field`: the entity's own, else the global one.
template <class T>
std::optional<app_framework::asset::Handle<T>> chosen(
    const SelectionHighlight<T>* own, const GlobalSelectionHighlight<T>& global,
    std::optional<app_framework::asset::Handle<T>> HighlightMaterials<T>::*field) {
  if (own && (own->*field)) return own->*field;
  return global.*field;
}

/// The chosen material of an interaction state: `hovered`, `pressed`, or none.
template <class T>
std::optional<app_framework::asset::Handle<T>> chosen_for(app_framework::picking::PickingInteraction interaction,
                                                          const SelectionHighlight<T>* own,
                                                          const GlobalSelectionHighlight<T>& global) {
  switch (interaction) {
    case app_framework::picking::PickingInteraction::Hovered:
      return chosen(own, global, &HighlightMaterials<T>::hovered);
    case app_framework::picking::PickingInteraction::Pressed:
      return chosen(own, global, &HighlightMaterials<T>::pressed);
    case app_framework::picking::PickingInteraction::None:
      break;
  }
  return std::nullopt;
}

struct SelectionHighlightPluginSettings {
  bool enabled = true;

  static bool should_run(app_framework::app::Res<SelectionHighlightPluginSettings> settings) {
    return settings->enabled;
  }
};

}  // namespace render_toolkit::selection_highlight
