/*
 * Forwards boxed materials and their handles to their own virtual-style methods; both functions
 * take ownership and call on an rvalue, so the box is used up and gone when they return.
 */
#include "render_toolkit/shader/boxed_material.hpp"

namespace render_toolkit::shader {

std::unique_ptr<BoxedMaterialHandle> add_boxed_material(app_framework::asset::AssetServer& server,
                                                        std::unique_ptr<BoxedMaterial> material) {
  return std::move(*material).add_to(server);
}

void insert_boxed_material_handle(app_framework::ecs::EntityCommands& entity,
                                  std::unique_ptr<BoxedMaterialHandle> handle) {
  std::move(*handle).insert_to(entity);
}

}  // namespace render_toolkit::shader
