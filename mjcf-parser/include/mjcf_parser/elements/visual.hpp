/*
 * Collects the rendering settings of `<visual>` so that a consumer can read every value without
 * first asking whether its element was written. Defaults act on two levels: `Visual` supplies a
 * whole default record for a missing child element, and the children's keys supply single values
 * for missing attributes. The first level uses the member initialisers of the structs, the second
 * the literals in the declarations, so both copies of a number must change together. Settings
 * without a fixed fallback are optionals, and light probes form a list that may be empty.
 */
#pragma once

// `<visual>` and its children. Every child is always present: an absent child
// element reads as that record with its defaults (tone mapping as `None`).

#include "mjcf_parser/de_wrap/declare.hpp"
#include "mjcf_parser/elements/enumerations.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace mjcf_parser::model {

// These three colours and `active` are repeated in the declaration below. If only the initialiser
// of `ambient` went to 0.2, a model without `<headlight>` would get 0.2, while one with an empty
// `<headlight>` would still get 0.1.
struct HeadLight {
  std::array<float, 3> ambient{0.1f, 0.1f, 0.1f};
  std::array<float, 3> diffuse{0.4f, 0.4f, 0.4f};
  std::array<float, 3> specular{0.5f, 0.5f, 0.5f};
  /// Non-zero is on.
  std::uint8_t active = 1;
  std::string info;

  bool operator==(const HeadLight&) const = default;
};

/// `<global>`: the free camera's initial view.
struct VisualGlobal {
  bool orthographic = false;
  // The defaults describe a 45 degree field of view, looking down by 45 degrees from azimuth 90; a
  // negative elevation points the camera downwards.
  float fovy = 45;
  float azimuth = 90;
  float elevation = -45;
  bool no_frustum_cull = false;
  bool disable_near_clip = false;
  std::string info;

  bool operator==(const VisualGlobal&) const = default;
};

/// `<quality>`: shadow map sizes.
struct Quality {
  // No default size is set here or in the declaration, so `nullopt` leaves the choice to the
  // renderer.
  std::optional<std::uint32_t> dir_shadow_size;
  std::optional<std::uint32_t> point_shadow_size;
  std::string info;

  bool operator==(const Quality&) const = default;
};

/// `<map>`: fog range, clipping planes and environment-map intensity.
struct Mapping {
  // Both ends default to 5000, so the default fog range has zero width. Code that divides by
  // `fogend - fogstart` has to handle that case.
  float fogstart = 5000;
  float fogend = 5000;
  float z_near = 0.01f;
  float z_far = 50;
  std::string info;
  // Stands after `info` in the struct, so positional initialisation must supply `info` first.
  float env_map_intensity = 1000;

  bool operator==(const Mapping&) const = default;
};

/// `<rgba>`: colours of fog, haze and debug overlays (red, green, blue, alpha).
struct VisualColor {
  std::array<float, 4> fog{0.75f, 0.75f, 0.75f, 1};
  // The one colour without a default: a consumer can see that no haze colour was given and fall
  // back on its own rule.
  std::optional<std::array<float, 4>> haze;
  std::array<float, 4> joint{0.2f, 0.6f, 0.8f, 1};
  // Green at half opacity; the other default colours here are fully opaque.
  std::array<float, 4> bv{0, 1, 0, 0.5f};
  std::array<float, 4> contact_force{0.7f, 0.9f, 0.9f, 1};
  std::string info;

  bool operator==(const VisualColor&) const = default;
};

/// `<probe>`: a light probe.
struct Probe {
  std::optional<std::string> texture;
  std::optional<std::array<float, 3>> position;
  std::optional<std::array<float, 3>> scale;

  bool operator==(const Probe&) const = default;
};

/// `<ssao>`: screen-space ambient occlusion.
struct Ssao {
  bool active = false;

  bool operator==(const Ssao&) const = default;
};

/// `<ssgi>`: screen-space global illumination.
struct Ssgi {
  // Off by default, but the numbers below are filled in regardless, so an element that sets only
  // `active` gets a complete configuration: scale 2, 2 rays, 8 steps, and so on.
  bool active = false;
  std::uint32_t resolution_scale = 2;
  std::uint32_t ray_count = 2;
  std::uint32_t step_count = 8;
  float thickness = 0.25f;
  float intensity = 1;
  std::uint32_t gi_denoise_offset = 3;
  std::uint32_t r_ray_count = 64;
  std::uint32_t r_denoise_offset = 3;

  bool operator==(const Ssgi&) const = default;
};

/// `<tonemapping>`; its `method` is required when the element is written.
struct Tonemapping {
  // `None` is reached through the missing element: `Visual` then builds a `Tonemapping{}`. The key
  // for `method` passes no default, so this initialiser does not stand in for an attribute left
  // out of a written element.
  ToneMappingMethod method = ToneMappingMethod::None;

  bool operator==(const Tonemapping&) const = default;
};

struct Visual {
  HeadLight head_light;
  VisualGlobal global;
  Quality quality;
  Mapping map;
  VisualColor rgba;
  // The only child kept as a list, since a scene can have several probes; with none written it is
  // simply empty.
  std::vector<Probe> probes;
  Ssao ssao;
  Ssgi ssgi;
  Tonemapping tonemapping;
  std::string info;

  bool operator==(const Visual&) const = default;
};

inline auto mjcf_declaration(std::type_identity<HeadLight>) {
  return decl::element<HeadLight>(
      "HeadLight",
      decl::key("@ambient", &HeadLight::ambient, (std::array<float, 3>{0.1f, 0.1f, 0.1f})),
      decl::key("@diffuse", &HeadLight::diffuse, (std::array<float, 3>{0.4f, 0.4f, 0.4f})),
      decl::key("@specular", &HeadLight::specular, (std::array<float, 3>{0.5f, 0.5f, 0.5f})),
      decl::key("@active", &HeadLight::active, std::uint8_t{1}),
      decl::key("@__info", &HeadLight::info));
}

// The leading underscore of `_nofrustumcull` and `_disable_near_clip` is part of the attribute
// name, and only the second has underscores between its words.
inline auto mjcf_declaration(std::type_identity<VisualGlobal>) {
  return decl::element<VisualGlobal>(
      "VisualGlobal",
      decl::key("@orthographic", &VisualGlobal::orthographic, false),
      decl::key("@fovy", &VisualGlobal::fovy, 45.0f),
      decl::key("@azimuth", &VisualGlobal::azimuth, 90.0f),
      decl::key("@elevation", &VisualGlobal::elevation, -45.0f),
      decl::key("@_nofrustumcull", &VisualGlobal::no_frustum_cull, false),
      decl::key("@_disable_near_clip", &VisualGlobal::disable_near_clip, false),
      decl::key("@__info", &VisualGlobal::info));
}

// `shadowsize` sets the directional shadow map only; point lights have their own attribute.
inline auto mjcf_declaration(std::type_identity<Quality>) {
  return decl::element<Quality>(
      "Quality",
      decl::key("@shadowsize", &Quality::dir_shadow_size),
      decl::key("@pointshadowsize", &Quality::point_shadow_size),
      decl::key("@__info", &Quality::info));
}

inline auto mjcf_declaration(std::type_identity<Mapping>) {
  return decl::element<Mapping>(
      "Mapping",
      decl::key("@fogstart", &Mapping::fogstart, 5000.0f),
      decl::key("@fogend", &Mapping::fogend, 5000.0f),
      decl::key("@znear", &Mapping::z_near, 0.01f),
      decl::key("@zfar", &Mapping::z_far, 50.0f),
      decl::key("@__info", &Mapping::info),
      decl::key("@envmapintensity", &Mapping::env_map_intensity, 1000.0f));
}

inline auto mjcf_declaration(std::type_identity<VisualColor>) {
  return decl::element<VisualColor>(
      "VisualColor",
      decl::key("@fog", &VisualColor::fog, (std::array<float, 4>{0.75f, 0.75f, 0.75f, 1})),
      decl::key("@haze", &VisualColor::haze),
      decl::key("@joint", &VisualColor::joint, (std::array<float, 4>{0.2f, 0.6f, 0.8f, 1})),
      decl::key("@bv", &VisualColor::bv, (std::array<float, 4>{0, 1, 0, 0.5f})),
      decl::key("@contactforce", &VisualColor::contact_force, (std::array<float, 4>{0.7f, 0.9f, 0.9f, 1})),
      decl::key("@__info", &VisualColor::info));
}

inline auto mjcf_declaration(std::type_identity<Probe>) {
  return decl::element<Probe>(
      "Probe",
      decl::key("@texture", &Probe::texture),
      decl::key("@position", &Probe::position),
      decl::key("@scale", &Probe::scale));
}

inline auto mjcf_declaration(std::type_identity<Ssao>) {
  return decl::element<Ssao>(
      "Ssao",
      decl::key("@active", &Ssao::active, false));
}

// Each literal has the exact type of its member, such as `std::uint32_t{2}` for a count and
// `0.25f` for a float. The values mirror the struct's initialisers.
inline auto mjcf_declaration(std::type_identity<Ssgi>) {
  return decl::element<Ssgi>(
      "Ssgi",
      decl::key("@active", &Ssgi::active, false),
      decl::key("@resolutionscale", &Ssgi::resolution_scale, std::uint32_t{2}),
      decl::key("@raycount", &Ssgi::ray_count, std::uint32_t{2}),
      decl::key("@stepcount", &Ssgi::step_count, std::uint32_t{8}),
      decl::key("@thickness", &Ssgi::thickness, 0.25f),
      decl::key("@intensity", &Ssgi::intensity, 1.0f),
      decl::key("@gidenoiseoffset", &Ssgi::gi_denoise_offset, std::uint32_t{3}),
      decl::key("@rraycount", &Ssgi::r_ray_count, std::uint32_t{64}),
      decl::key("@rdenoiseoffset", &Ssgi::r_denoise_offset, std::uint32_t{3}));
}

inline auto mjcf_declaration(std::type_identity<Tonemapping>) {
  return decl::element<Tonemapping>(
      "Tonemapping",
      decl::key("@method", &Tonemapping::method));
}

// Each single child gets a function that builds its default record when the element is missing, so
// the values come from the struct's own initialisers. `probe` needs none, because an empty list
// already means absent. A new child record without such a function would lose the guarantee that
// it is always present.
inline auto mjcf_declaration(std::type_identity<Visual>) {
  return decl::element<Visual>(
      "Visual",
      decl::key("headlight", &Visual::head_light, [] { return HeadLight{}; }),
      decl::key("global", &Visual::global, [] { return VisualGlobal{}; }),
      decl::key("quality", &Visual::quality, [] { return Quality{}; }),
      decl::key("map", &Visual::map, [] { return Mapping{}; }),
      decl::key("rgba", &Visual::rgba, [] { return VisualColor{}; }),
      decl::key("probe", &Visual::probes),
      decl::key("ssao", &Visual::ssao, [] { return Ssao{}; }),
      decl::key("ssgi", &Visual::ssgi, [] { return Ssgi{}; }),
      decl::key("tonemapping", &Visual::tonemapping, [] { return Tonemapping{}; }),
      decl::key("@__info", &Visual::info));
}


}  // namespace mjcf_parser::model
