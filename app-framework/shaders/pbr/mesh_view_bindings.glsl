// The bind groups a mesh pipeline uses:
//   set 0  the mesh view group: view, previous view, lights, per-view settings
//   set 1  the view binding array: environment-map cubes and their sampler (0–2); the
//          shadow maps, their sampler and block (3–7, shadows.glsl)
//   set 2  the mesh group: the instance's transforms
//   set 3  the material group (material shaders declare it)
#ifndef MESH_VIEW_BINDINGS_GLSL
#define MESH_VIEW_BINDINGS_GLSL

#define VIEW_RECORDS_SET 0
#define VIEW_RECORDS_BINDING 0
#define PREVIOUS_VIEW_NAME previous_view
#include "view_records.glsl"

const uint MAX_DIRECTIONAL_LIGHTS = 4u;
const uint MAX_POINT_LIGHTS = 64u;

struct DirectionalLight {
  vec4 color;               // rgb: colour × illuminance (lux)
  vec4 direction_to_light;  // xyz, unit
};

// Point and spot lights; a point light has spot_scale 0 and spot_offset 1.
struct PointLight {
  vec4 color_inverse_square_range;  // rgb: colour × intensity / 4π (candela), a: 1 / range²
  vec4 position_radius;
  vec4 spot_direction;              // xyz: the direction the spot shines, w: unused
  vec4 spot_scale_offset;           // x: 1 / (cos inner − cos outer), y: −cos outer · x
};

layout(std140, set = 0, binding = 2) uniform Lights {
  DirectionalLight directional[MAX_DIRECTIONAL_LIGHTS];
  PointLight point[MAX_POINT_LIGHTS];
  uvec4 counts;         // x: directional, y: point and spot
  vec4 ambient_color;   // rgb: colour × brightness (cd/m²)
} lights;

const uint FOG_OFF = 0u;
const uint FOG_LINEAR = 1u;
const uint FOG_EXPONENTIAL = 2u;
const uint FOG_EXPONENTIAL_SQUARED = 3u;

const uint TONEMAP_NONE = 0u;
const uint TONEMAP_ACES_FITTED = 1u;

layout(std140, set = 0, binding = 3) uniform ViewSettings {
  vec4 fog_color;
  vec4 fog_directional_light_color;  // a: weight
  vec4 fog_params;                   // linear: start, end; exponential: density; w: directional exponent
  vec4 environment;                  // x: intensity, y: specular mip count, z: has a map
  mat4 environment_from_world;
  uvec4 modes;                       // x: fog falloff, y: tonemapping, z: deband dither, w: hdr
  vec4 exposure;                     // x: the exposure multiplier
} view_settings;

layout(set = 1, binding = 0) uniform textureCube environment_diffuse;
layout(set = 1, binding = 1) uniform textureCube environment_specular;
layout(set = 1, binding = 2) uniform sampler environment_sampler;

layout(std140, set = 2, binding = 0) uniform MeshInstance {
  mat4 world_from_local;
  mat4 previous_world_from_local;
  mat4 local_from_world_transpose;  // the normal matrix
  uvec4 flags;                      // x: pass id, y: receives shadows
} mesh;

#endif
