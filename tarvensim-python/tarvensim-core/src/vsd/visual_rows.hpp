/*
 * Holds compile-time tables that pair each visual-settings record type with its Python docstrings,
 * one explicit specialization of `ClassFacts` per record. Code that knows the record type reads
 * the row as static members of `ClassFacts<T>`, so nothing here runs or keeps state. A member
 * declared in a row hides the one of the same name in its base, and whatever a row leaves out
 * comes from that base. A specialization has to be visible before the first use that would
 * instantiate it, so code using these rows must include this header first.
 */
#pragma once

// The rows of the visual-settings class and its companion classes: class and attribute
// docstrings.

#include <array>

#include "velkora_scene_descriptor/serde/compiled_forms.hpp"
#include "vsd/class_facts.hpp"

namespace tarvensim_python::vsd {

namespace descriptor = velkora_scene_descriptor;

// Declares no `doc` of its own, unlike most of the companion rows below, so
// `ClassFacts<Visual>::doc` is whatever the base provides.
template <>
struct ClassFacts<descriptor::visuals::Visual> : ClassFacts<void> {
  // The size is written by hand and must equal the number of rows. A 23rd row without raising 22
  // fails to compile, but removing one without lowering it compiles and leaves a value-initialised
  // entry at index 21. Type names inside the texts, such as `SsgiSettings` or `list[Probe]`, are
  // plain strings the compiler does not check, so renaming a class means editing them by hand.
  static constexpr std::array<FieldDoc, 22> field_docs{{
      {"ambient_light", "AmbientLight: (Read/Write) Global ambient light settings."},
      {"head_light", "HeadLight: (Read/Write) Camera-attached head light settings."},
      {"fog_end", "float: (Read/Write) Fog far distance."},
      {"fog_start", "float: (Read/Write) Fog start distance."},
      {"fog_color", "list[float]: (Read/Write) Fog color in RGBA."},
      {"z_near", "float: (Read/Write) Global near clipping plane."},
      {"z_far", "float: (Read/Write) Global far clipping plane."},
      {"dir_shadow_size", "int: (Read/Write) Directional and spot light shadow map texture size."},
      {"point_shadow_size", "int: (Read/Write) Point light shadow map texture size."},
      {"haze", "Optional[list[float]]: (Read/Write) Optional haze color in RGBA."},
      {"probes", "list[Probe]: (Read/Write) Reflection probes."},
      {"ssao", "bool: (Read/Write) Enables Screen Space Ambient Occlusion."},
      {"ssgi", "SsgiSettings: (Read/Write) Screen Space Global Illumination settings."},
      {"oit", "bool: (Read/Write) Enables Order Independent Transparency."},
      {"env_map_intensity", "float: (Read/Write) Environment map intensity multiplier."},
      {"joint_color", "list[float]: (Read/Write) joint color"},
      {"bv_color", "list[float]: (Read/Write) bounding volume color"},
      {"contact_force_color", "list[float]: (Read/Write) contact force color"},
      {"no_frustum_cull", "bool: (Read/Write) Disable frustum culling for all visual meshes."},
      {"disable_near_clip",
       "bool: (Read/Write) When enabled, the near_view visibility is set to 0.01 and the scene bounds are ignored."},
      {"tonemapping", "ToneMapping: (Read/Write) Tone mapping configuration."},
      {"sensor", "SensorVisual: (Read/Write) Sensor visualization settings."},
  }};
};
template <>
struct ClassFacts<descriptor::visuals::AmbientLight> : ClassFacts<void> {
  static constexpr const char* doc = "Global ambient light that illuminates all surfaces uniformly.";
  // The outer braces initialise the std::array, the next pair its inner C array, and each
  // innermost pair one `FieldDoc`.
  static constexpr std::array<FieldDoc, 2> field_docs{{
      {"brightness", "float: (Read/Write) Ambient light brightness."},
      {"color", "list[float]: (Read/Write) Ambient light RGB color."},
  }};
};
template <>
struct ClassFacts<descriptor::visuals::HeadLight> : ClassFacts<void> {
  static constexpr const char* doc = "There's always a head light for every camera.";
  static constexpr std::array<FieldDoc, 2> field_docs{{
      {"luminous_power", "float: (Read/Write) Head light luminous power in lumens."},
      {"color", "list[float]: (Read/Write) Head light RGB color."},
  }};
};
template <>
struct ClassFacts<descriptor::visuals::ToneMapping> : ClassFacts<void> {
  static constexpr const char* doc = "Tone mapping configuration controlling HDR-to-LDR conversion.";
  // A single row keeps the same brace nesting as the longer tables, so another can be appended by
  // adding a line and raising the size to 2.
  static constexpr std::array<FieldDoc, 1> field_docs{{
      {"method", "ToneMappingMethod: (Read/Write) Tone mapping algorithm."},
  }};
};
template <>
struct ClassFacts<descriptor::visuals::SensorVisual> : ClassFacts<void> {
  static constexpr const char* doc = "Sensor visualization settings.";
  static constexpr std::array<FieldDoc, 1> field_docs{{
      {"lidar_point_cloud", "LidarPointCloudVisual: (Read/Write) Lidar point cloud visualization settings."},
  }};
};
/// Made on first use and not listed in the module.
template <>
struct ClassFacts<descriptor::visuals::SsgiSettings> : UnlistedRow<descriptor::visuals::SsgiSettings> {
  // These texts give only type and access, with no description. The base takes the record type as
  // its argument, so a row copied from this one needs the type changed in both places.
  static constexpr std::array<FieldDoc, 9> field_docs{{
      {"active", "bool: (Read/Write)"},
      {"resolution_scale", "int: (Read/Write)"},
      {"ray_count", "int: (Read/Write)"},
      {"step_count", "int: (Read/Write)"},
      {"thickness", "float: (Read/Write)"},
      {"intensity", "float: (Read/Write)"},
      {"gi_denoise_offset", "int: (Read/Write)"},
      {"r_ray_count", "int: (Read/Write)"},
      {"r_denoise_offset", "int: (Read/Write)"},
  }};
};
template <>
struct ClassFacts<descriptor::visuals::Probe> : ClassFacts<void> {
  static constexpr const char* doc = "A reflection probe capturing environment reflections within a bounding volume.";
  static constexpr std::array<FieldDoc, 3> field_docs{{
      {"texture", "Optional[str]: (Read/Write) Optional source texture name for this probe."},
      {"position", "list[float]: (Read/Write) Probe center position."},
      {"scale", "list[float]: (Read/Write) Probe box scale/extents."},
  }};
};
// Reached two levels down from the visual settings: `sensor` holds a `SensorVisual`, whose
// `lidar_point_cloud` holds this record.
template <>
struct ClassFacts<descriptor::visuals::LidarPointCloudVisual> : ClassFacts<void> {
  static constexpr const char* doc = "Lidar point cloud visualization settings.";
  static constexpr std::array<FieldDoc, 2> field_docs{{
      {"point_size_px", "float: (Read/Write) Screen-space point size in pixels."},
      {"max_color_distance", "float: (Read/Write) Maximum distance used to normalize distance-based point colors."},
  }};
};

}  // namespace tarvensim_python::vsd
