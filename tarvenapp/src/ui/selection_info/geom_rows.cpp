/*
 * Turns a geometry view into table text and gathers the colliders that belong to it. The texts are
 * built first as plain strings and then drawn, so geom_row_texts needs no ImGui context.
 */
#include "tarvenapp/ui/selection_info/geom_rows.hpp"

#include <fmt/format.h>

#include "table_rows.hpp"
#include "tarven_utils/fault.hpp"
#include "tarven_utils/index_check.hpp"
#include "velkora_scene_descriptor/multibody/geom.hpp"

namespace tarvenapp::ui::selection_info {

GeomRowTexts geom_row_texts(const tarvensim_hl::model::collider::GeometryView& geom) {
  using velkora_scene_descriptor::multibody::geom::ShapeType;
  const auto& geometry = geom.geom.geometry;
  // The shape kinds' declared names are the names shown.
  const auto& shapes = serde_declaration(std::type_identity<ShapeType>{}).variants;
  // The shape's enum value serves as an index into the declared variant names, so the two must
  // keep the same order. An unnamed geometry shows "None".
  return {
      .index = fmt::format("{}", geom.index),
      .name = geometry.name.value_or("None"),
      .shape = std::string(tarven_utils::at_checked(shapes, static_cast<std::uint64_t>(geometry.shape))),
      .collision_mask = geometry.collision_mask.display(),
  };
}

void draw_geom_rows(const tarvensim_hl::model::collider::GeometryView& geom) {
  const GeomRowTexts texts = geom_row_texts(geom);
  key_value_row("Index", texts.index);
  key_value_row("Name", texts.name, Wrap::Yes);
  key_value_row("Shape", texts.shape, Wrap::Yes);
  key_value_row("CollisionMask", texts.collision_mask);
}

std::vector<ColliderEntry> collect_geom_colliders(const tarvensim_hl::model::collider::GeometryView& geom) {
  const auto& colliders = geom.scene.colliders;
  // Testing the count first keeps the unsigned subtraction from wrapping. With 5 colliders and a
  // count of 2, a first index of 3 passes and 4 faults.
  if (geom.collider_count > colliders.size() || geom.first_collider > colliders.size() - geom.collider_count)
    tarven_utils::fault("unreachable");
  std::vector<ColliderEntry> entries;
  entries.reserve(geom.collider_count);
  // The index stored with an entry is its position in the scene's collider list, not within this
  // geometry. A count of zero yields an empty list.
  for (std::uint64_t i = geom.first_collider; i < geom.first_collider + geom.collider_count; ++i)
    entries.push_back({geom.model, colliders[i], i});
  return entries;
}

}  // namespace tarvenapp::ui::selection_info
