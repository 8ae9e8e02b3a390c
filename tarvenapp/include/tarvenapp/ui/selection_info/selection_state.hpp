#pragma once

// What the selection panel lists: the entries placed by viewport picking and by the
// scene hierarchy panel, in order.

#include <cstdint>
#include <vector>

#include "app_framework/ecs/entity.hpp"
#include "tarven_utils/type_name.hpp"

namespace tarvenapp::ui::selection_info {

struct SelectionEntry {
  enum class Kind : std::uint8_t { Mesh = 0, Geom = 1, Link = 2 };
  Kind kind = Kind::Mesh;
  /// A geometry index (`Mesh`, `Geom`) or a link index (`Link`) of the named model.
  std::uint64_t index = 0;
  /// The picked entity of a `Mesh` entry.
  app_framework::ecs::Entity entity;

  static SelectionEntry mesh(std::uint64_t geometry, app_framework::ecs::Entity picked) {
    return {Kind::Mesh, geometry, picked};
  }
  static SelectionEntry geom(std::uint64_t geometry) { return {Kind::Geom, geometry, {}}; }
  static SelectionEntry link(std::uint64_t link) { return {Kind::Link, link, {}}; }
  friend bool operator==(const SelectionEntry&, const SelectionEntry&) = default;
};

/// "Mesh", "Geom" or "Link".
const char* kind_text(SelectionEntry::Kind kind);

/// Resource. Kept when another model is loaded; the panel skips entries whose index the
/// current model does not have.
struct SelectionState {
  std::vector<SelectionEntry> entries;
  friend bool operator==(const SelectionState&, const SelectionState&) = default;
};

}  // namespace tarvenapp::ui::selection_info

TARVEN_TYPE_NAME(tarvenapp::ui::selection_info::SelectionState, "tarvenapp::ui::selection_info::SelectionState");
