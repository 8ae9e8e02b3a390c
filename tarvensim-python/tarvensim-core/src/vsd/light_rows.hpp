#pragma once

// The rows of the light and light-description classes and of the light and
// camera-tracking wrappers: class, attribute, constructor and `value` docstrings.

#include <array>

#include "velkora_scene_descriptor/serde/compiled_forms.hpp"
#include "vsd/class_facts.hpp"

namespace tarvensim_python::vsd {

namespace descriptor = velkora_scene_descriptor;

/// The luminous-power docstring that spot and point lights share.
inline constexpr const char* kLightIntensityDoc =
    "float: (Read/Write) Luminous power in lumens, representing the amount of light emitted by this source in all\n"
    "directions.";

template <>
struct ClassFacts<descriptor::visuals::Light> : ClassFacts<void> {
  static constexpr const char* doc = "A light source in the scene with position, direction, color, and type.";
  static constexpr std::array<FieldDoc, 7> field_docs{{
      {"name", "Optional[str]: (Read/Write) Optional light name."},
      {"type_", "LightType: (Read/Write) The type of the light."},
      {"position", "numpy.ndarray: (Read/Write) The position of the light."},
      {"direction", "numpy.ndarray: (Read/Write) The direction of the light. Fallback to `[0,0,-1]` if all zeros."},
      {"cast_shadows", "bool: (Read/Write) Whether the light casts shadows."},
      {"color", "list[float]: (Read/Write) The color of the light."},
      {"mode", "TrackMode: (Read/Write) Target tracking mode relative to parent/body."},
  }};
};
template <>
struct ClassFacts<descriptor::visuals::DirectionalLightDesc> : ClassFacts<void> {
  static constexpr const char* doc = "Parameters for a directional (sun-like) light source.";
  static constexpr std::array<FieldDoc, 1> field_docs{{
      {"illuminance",
       "float: (Read/Write) Illuminance in lux (lumens per square meter), representing the amount of light "
       "projected\nonto surfaces by this light source. Lux is used here instead of lumens because a\n"
       "directional light illuminates all surfaces more-or-less the same way (depending on the\n"
       "angle of incidence). Lumens can only be specified for light sources which emit light from a\n"
       "specific area."},
  }};
};
template <>
struct ClassFacts<descriptor::visuals::SpotLightDesc> : ClassFacts<void> {
  static constexpr const char* doc = "Parameters for a spot light with cone angle and range.";
  static constexpr std::array<FieldDoc, 5> field_docs{{
      {"intensity", kLightIntensityDoc},
      {"outer_angle", "float: (Read/Write) The outer angle of the spot light in degrees."},
      {"inner_angle", "float: (Read/Write) The inner angle of the spot light in degrees."},
      {"range",
       "float: (Read/Write) Range in meters that this light illuminates.\n\n"
       "Note that this value affects resolution of the shadow maps; generally, the\n"
       "higher you set it, the lower-resolution your shadow maps will be.\n"
       "Consequently, you should set this value to be only the size that you need."},
      {"shadow_map_near_z",
       "float: (Read/Write) The distance from the light to the near Z plane in the shadow map.\n\n"
       "Objects closer than this distance to the light won't cast shadows.\n"
       "Setting this higher increases the shadow map's precision.\n\n"
       "This only has an effect if shadows are enabled."},
  }};
};
template <>
struct ClassFacts<descriptor::visuals::PointLightDesc> : ClassFacts<void> {
  static constexpr const char* doc = "Parameters for an omnidirectional point light source.";
  static constexpr std::array<FieldDoc, 4> field_docs{{
      {"intensity", kLightIntensityDoc},
      {"radius",
       "float: (Read/Write) Simulates a light source coming from a spherical volume with the given\nradius.\n\n"
       "This affects the size of specular highlights created by this light, as\n"
       "well as the soft shadow penumbra size. Because of this, large values may\n"
       "not produce the intended result -- for example, light radius does not\n"
       "affect shadow softness or diffuse lighting."},
      {"range",
       "float: (Read/Write) Cut-off for the light's area-of-effect. Fragments outside this range will not be "
       "affected\nby this light at all, so it's important to tune this together with `intensity` to\n"
       "prevent hard lighting cut-offs."},
      {"shadow_map_near_z",
       "float: (Read/Write) The distance from the light to near Z plane in the shadow map.\n\n"
       "Objects closer than this distance to the light won't cast shadows.\n"
       "Setting this higher increases the shadow map's precision.\n\n"
       "This only has an effect if shadows are enabled."},
  }};
};
template <>
struct ClassFacts<descriptor::visuals::RectLightDesc> : ClassFacts<void> {
  static constexpr const char* doc = "Parameters for a rectangular area light source.";
  static constexpr std::array<FieldDoc, 8> field_docs{{
      {"intensity", "float: (Read/Write) USD RectLight intensity after exposure has been applied."},
      {"normalize", "bool: (Read/Write) Whether light power is normalized by surface area."},
      {"width", "float: (Read/Write) Rectangular emitter width in scene units."},
      {"height", "float: (Read/Write) Rectangular emitter height in scene units."},
      {"width_axis", "numpy.ndarray: (Read/Write) Unit direction of the rectangle's local X axis."},
      {"height_axis", "numpy.ndarray: (Read/Write) Unit direction of the rectangle's local Y axis."},
      {"range", "float: (Read/Write) Fallback range in meters for renderers without native rectangular area lights."},
      {"shadow_map_near_z", "float: (Read/Write) The distance from the light to near Z plane in the shadow map."},
  }};
};
template <>
struct ClassFacts<descriptor::visuals::LightType> : ComparedRow {
  static constexpr const char* doc =
      "Light source type for a scene light.\n\nVariants:\n   directional(DirectionalLightDesc)\n"
      "   spot(SpotLightDesc)\n   point(PointLightDesc)\n   rect(RectLightDesc)";
  static constexpr const char* value_doc =
      "DirectionalLightDesc | SpotLightDesc | PointLightDesc | RectLightDesc: Associated data of the active variant.";
};
template <>
struct ClassFacts<descriptor::visuals::TrackMode> : ComparedRow {
  static constexpr const char* doc =
      "Camera tracking mode relative to a parent body.\n\nVariants:\n"
      "   fixed: fixed relative transform to parent body in parent frame\n"
      "   track: fixed relative position to parent body in world frame, fixed rotation in world\n"
      "   target_body(str): fixed relative position to parent body in parent frame, rotate to target body";
  static constexpr std::array<FieldDoc, 3> method_docs{{
      {"fixed", "fixed relative transform to parent body in parent frame"},
      {"track", "fixed relative position to parent body in world frame, fixed rotation in world"},
      {"target_body", "fixed relative position to parent body in parent frame, rotate to target body"},
  }};
  static constexpr const char* value_doc =
      "None | str: Associated data of the active variant.\n\nReturns None for unit variants.";
};

}  // namespace tarvensim_python::vsd
