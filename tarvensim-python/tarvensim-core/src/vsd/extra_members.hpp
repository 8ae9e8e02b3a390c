#pragma once

// Members some record classes carry beside their field attributes: the
// ready-made collision masks, the vertex and triangle counts of a mesh and the
// editing methods of a world.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>

#include <pybind11/pybind11.h>

#include "binding_kit/recorded_class.hpp"
#include "velkora_scene_descriptor/mesh.hpp"
#include "velkora_scene_descriptor/multibody/geom.hpp"
#include "velkora_scene_descriptor/world.hpp"
#include "vsd/draft_objects.hpp"
#include "vsd/draft_record.hpp"
#include "vsd/stub_annotation.hpp"

namespace tarvensim_python::vsd {

namespace descriptor = velkora_scene_descriptor;

/// The position of field `key` in R's declaration.
template <serde::DeclaredRecord R>
consteval std::size_t field_index(std::string_view key) {
  return tarven_utils::flat_apply(
      [&](const auto&... f) {
        std::size_t index = 0;
        std::size_t found = sizeof...(f);
        ((f.key == key ? (found = index, ++index) : ++index), ...);
        return found;
      },
      kDeclaration<R>.fields);
}

/// No members beyond the fields.
template <class R>
struct ExtraMembers {
  static void add(binding_kit::class_<Draft<R>>&) {}
};

template <>
struct ExtraMembers<descriptor::multibody::geom::CollisionMask> {
  using Mask = descriptor::multibody::geom::CollisionMask;
  static void add(binding_kit::class_<Draft<Mask>>& cls) {
    constexpr std::uint32_t all = std::numeric_limits<std::uint32_t>::max();
    cls.def_static(
        "collide_with_all",
        []() -> ValueOf<Mask> { return draft_object(Mask{all, all}); },
        "Create a CollisionMask that collides with all other colliders.");
    cls.def_static(
        "non_collidable",
        []() -> ValueOf<Mask> { return draft_object(Mask{0, 0}); },
        "Create a CollisionMask that does not collide with anything.");
  }
};

template <>
struct ExtraMembers<descriptor::mesh::MeshData> {
  /// The rows of the stored (M, 3) array of field `key`; a mesh without one has
  /// none.
  template <std::size_t I>
  static std::size_t rows(Draft<descriptor::mesh::MeshData>& self) {
    binding_kit::SharedBorrow borrow(self.flag);
    const pybind11::object& stored = std::get<I>(self.slots);
    return stored.is_none() ? 0 : pybind11::len(stored);
  }
  static void add(binding_kit::class_<Draft<descriptor::mesh::MeshData>>& cls) {
    cls.def_property_readonly("vertex_count", &rows<field_index<descriptor::mesh::MeshData>("vertices")>,
                              "Number of vertices in the mesh.");
    cls.def_property_readonly("triangle_count", &rows<field_index<descriptor::mesh::MeshData>("triangles")>,
                              "Number of triangles in the mesh.");
  }
};

/// `attach`, `add_ground_plane` and `deepcopy` (world_editing.cpp).
template <>
struct ExtraMembers<descriptor::World> {
  static void add(binding_kit::class_<Draft<descriptor::World>>& cls);
};

}  // namespace tarvensim_python::vsd
