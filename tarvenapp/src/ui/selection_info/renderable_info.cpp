/*
 * Describes an entity in three lines: its id, its material and its mesh. The asset ids are read
 * from the entity's components and looked up in the name maps, so a missing component and an
 * unnamed asset both end in the same empty braces.
 */
#include "tarvenapp/ui/selection_info/renderable_info.hpp"

#include <fmt/format.h>

#include <optional>

#include "app_framework/mesh/mesh_instance.hpp"
#include "app_framework/pbr/material.hpp"
#include "app_framework/pbr/standard_material.hpp"
#include "render_toolkit/shader/pbr.hpp"

namespace tarvenapp::ui::selection_info {

namespace {

namespace af = app_framework;
using af::asset::UntypedAssetId;

// Empty when the entity has no material component of type M.
template <class M>
std::optional<UntypedAssetId> material_of(const af::ecs::World& world, af::ecs::Entity entity) {
  const auto* material = world.get<af::pbr::MeshMaterial3d<M>>(entity);
  if (!material) return std::nullopt;
  // Dropping the asset type lets both kinds of material share one name map.
  return UntypedAssetId::of(material->handle.id());
}

/// "{key}: \"{name}\"" when `id` is named in `names`, else "{key}: {}".
std::string named_line(const char* key, const std::optional<UntypedAssetId>& id,
                       const std::map<UntypedAssetId, std::string>& names) {
  if (id)
    if (const auto found = names.find(*id); found != names.end()) return fmt::format("{}: \"{}\"", key, found->second);
  // Doubled braces are fmt's escape for literal ones, so a mesh without a name prints as "Mesh:
  // {}".
  return fmt::format("{}: {{}}", key);
}

}  // namespace

std::vector<std::string> renderable_info_lines(const af::ecs::World& world, af::ecs::Entity entity,
                                               const AssetsInfoMap& names) {
  std::optional<UntypedAssetId> material = material_of<af::pbr::StandardMaterial>(world, entity);
  // The extended material is tried only when no standard one was found; an entity with both shows
  // the standard one.
  if (!material) material = material_of<render_toolkit::shader::ExtendedPbrMaterial>(world, entity);
  std::optional<UntypedAssetId> mesh;
  if (const auto* mesh3d = world.get<af::mesh::Mesh3d>(entity)) mesh = UntypedAssetId::of(mesh3d->handle.id());
  return {fmt::format("Entity: {}", af::ecs::to_string(entity)), named_line("Material", material, names.materials),
          named_line("Mesh", mesh, names.meshes)};
}

}  // namespace tarvenapp::ui::selection_info
