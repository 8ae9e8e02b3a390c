#pragma once

// Compile options and scene statistics carried by a world.

#include <array>
#include <cstdint>
#include <optional>

#include "velkora_scene_descriptor/serde/declare.hpp"

namespace velkora_scene_descriptor::others {

/// How a primitive shape that references a mesh is fitted to that mesh.
enum class ShapeFit : std::uint8_t {
  /// To the mesh's axis-aligned bounding box.
  Aabb = 0,
  /// To the mesh's inertia box.
  InertiaBox = 1,
};

constexpr auto serde_declaration(std::type_identity<ShapeFit>) {
  return serde::unit_enum<ShapeFit>("ShapeFit", "Aabb", "InertiaBox");
}

/// Options of the model compilers.
struct CompileOptions {
  ShapeFit shape_fit = ShapeFit::InertiaBox;
};

constexpr auto serde_declaration(std::type_identity<CompileOptions>) {
  return serde::record_with_default<CompileOptions>("CompileOptions",
                                                    serde::field("shape_fit", &CompileOptions::shape_fit));
}

/// Size metadata of the initial model.
struct SceneStatistic {
  /// Half the side of the bounding box of the initial model.
  std::optional<std::array<float, 3>> extent;
  /// Centre of that box.
  std::optional<std::array<float, 3>> center;
};

constexpr auto serde_declaration(std::type_identity<SceneStatistic>) {
  using namespace serde;
  return record<SceneStatistic>("SceneStatistic", field("extent", &SceneStatistic::extent),
                                field("center", &SceneStatistic::center));
}

}  // namespace velkora_scene_descriptor::others
