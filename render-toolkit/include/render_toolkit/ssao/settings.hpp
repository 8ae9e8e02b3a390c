#pragma once

// The settings of screen-space ambient occlusion: ScreenSpaceAmbientOcclusion on a 3-D
// camera switches it on (and gives the camera the depth and normal prepass markers);
// its quality level sets the slices per pixel and the samples on each side of a slice.
// Both types are reflected and join the type registry when the program loads.

#include <cstdint>
#include <string>
#include <tuple>
#include <variant>

#include "app_framework/reflect/reflect.hpp"
#include "app_framework/render/core_3d.hpp"
#include "tarven_utils/type_name.hpp"

namespace render_toolkit::ssao {

namespace reflect = app_framework::reflect;

struct ScreenSpaceAmbientOcclusionQualityLevel {
  struct Low {
    bool operator==(const Low&) const = default;
  };
  struct Medium {
    bool operator==(const Medium&) const = default;
  };
  struct High {
    bool operator==(const High&) const = default;
  };
  struct Ultra {
    bool operator==(const Ultra&) const = default;
  };
  struct Custom {
    std::uint32_t slice_count = 0;
    std::uint32_t samples_per_slice_side = 0;
    bool operator==(const Custom&) const = default;
    static constexpr auto fields() {
      return std::make_tuple(reflect::field("slice_count", &Custom::slice_count),
                             reflect::field("samples_per_slice_side", &Custom::samples_per_slice_side));
    }
  };

  std::variant<Low, Medium, High, Ultra, Custom> value = High{};

  /// The shader's SLICE_COUNT: 1, 2, 3, 9 or the custom count.
  std::uint32_t slice_count() const;
  /// The shader's SAMPLES_PER_SLICE_SIDE: 2, 2, 3, 3 or the custom count.
  std::uint32_t samples_per_slice_side() const;
  /// The variant's name; Custom with its two fields by name.
  std::string debug_text() const;

  bool operator==(const ScreenSpaceAmbientOcclusionQualityLevel&) const = default;
  static constexpr auto variants() {
    return std::make_tuple(reflect::unit_variant<Low>("Low"), reflect::unit_variant<Medium>("Medium"),
                           reflect::unit_variant<High>("High"), reflect::unit_variant<Ultra>("Ultra"),
                           reflect::struct_variant<Custom>("Custom"));
  }
};

struct ScreenSpaceAmbientOcclusion {
  using Required = std::tuple<app_framework::render::DepthPrepass, app_framework::render::NormalPrepass>;

  ScreenSpaceAmbientOcclusionQualityLevel quality_level;
  /// The largest sample distance in view-space units (the shader uses at least 0.0001).
  float radius = 0.7285f;
  /// Every object's assumed thickness: a sample ray passing behind a surface by less
  /// counts as occluded.
  float constant_object_thickness = 0.25f;

  bool operator==(const ScreenSpaceAmbientOcclusion&) const = default;
  static constexpr auto fields() {
    using S = ScreenSpaceAmbientOcclusion;
    return std::make_tuple(reflect::field("quality_level", &S::quality_level), reflect::field("radius", &S::radius),
                           reflect::field("constant_object_thickness", &S::constant_object_thickness));
  }
};

}  // namespace render_toolkit::ssao

TARVEN_TYPE_NAME(render_toolkit::ssao::ScreenSpaceAmbientOcclusion, "render_toolkit::ssao::ScreenSpaceAmbientOcclusion");
TARVEN_TYPE_NAME(render_toolkit::ssao::ScreenSpaceAmbientOcclusionQualityLevel,
                 "render_toolkit::ssao::ScreenSpaceAmbientOcclusionQualityLevel");
