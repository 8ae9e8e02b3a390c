/*
 * Registers the four view marker components and bool with the given registry, the same five types
 * view.cpp registers at load.
 */
#include "velkora_editor/view/markers.hpp"

namespace velkora_editor::view {

void register_view_markers(app_framework::reflect::TypeRegistry& registry) {
  registry.register_component<ViewVisibility>();
  registry.register_type<bool>();
  registry.register_component<ViewActive>();
  registry.register_component<ViewHovered>();
  registry.register_component<ViewInputOwner>();
}

}  // namespace velkora_editor::view
