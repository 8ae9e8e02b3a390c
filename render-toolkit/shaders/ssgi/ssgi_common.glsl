// What every screen-space global illumination shader shares: the common bind group
// (set 1), the surface tags, constants, coordinate conversions and noise.
//
// Depth is reversed: 1 at the near plane, 0 at infinity and where there is no geometry;
// a pixel is a surface when its depth is above 0. Pixel coordinates are viewport-local
// for every texture here (the prepass textures have the viewport's size), so
// view.viewport.xy only says where the viewport sits in its target.
//
// Include after #version 450 and the extensions GL_GOOGLE_include_directive and
// GL_EXT_samplerless_texture_functions.
#ifndef SSGI_COMMON_GLSL
#define SSGI_COMMON_GLSL

#include "pbr/gbuffer.glsl"
#include "pbr/pbr_functions.glsl"

// Storage formats: 16-bit floats with USE_R16FLOAT, else 32-bit.
#ifdef USE_R16FLOAT
#define SSGI_RGBA_FORMAT rgba16f
#define SSGI_R_FORMAT r16f
#else
#define SSGI_RGBA_FORMAT rgba32f
#define SSGI_R_FORMAT r32f
#endif

layout(set = 1, binding = 0) uniform sampler point_clamp_sampler;

// The framework's view records (pbr/mesh_view_bindings.glsl has them at set 0).
#define VIEW_RECORDS_SET 1
#define VIEW_RECORDS_BINDING 1
#define PREVIOUS_VIEW_NAME view_prev
#include "pbr/view_records.glsl"

layout(std140, set = 1, binding = 3) uniform SampleData {
  uint index;            // running sample counter of the view
  uint subframe;         // which cell of the resolution_scale² block is traced
  vec2 offset;           // per-frame jitter in [0, 1)
  vec2 subframe_offset;  // the traced cell's pixel offset in its block
} sample_data;

layout(std140, set = 1, binding = 4) uniform SsgiSettings {
  uint resolution_scale;
  uint num_ray;
  uint num_step;
  float thickness;
  float intensity;
  uint gi_denoise_offset;
  uint r_num_step;
  uint r_denoise_offset;
  vec4 target_size;    // (w, h, 1/w, 1/h); equals viewport_size
  vec4 viewport_size;  // (w, h, 1/w, 1/h)
} ssgiSettings;

const float PI_4 = 12.566370614359172;
const float INVT_PI = 0.31830988618379;
const float QUARTER_PI = 0.785398163395;
const float INV_255 = 1.0 / 255.0;
const float DEPTH_BIAS = 2.0 * 2.4e-7;
const uint GROUP_SIZE = 64u;  // threads of every list-driven workgroup
const float MIN_PERCEPTUAL_ROUGHNESS = 0.089;

// Surface tag bits. Every surface is mirror (roughness 0) or glossy; it is also indirect
// (traced for diffuse light) unless fully metallic. Sky has none. The packed word is
// (bits << 8) | floor(roughness · 255), at most 2047: exact in a 16-bit float.
const uint SURFACE_TAG_MIRROR = 1u;
const uint SURFACE_TAG_GLOSSY = 2u;
const uint SURFACE_TAG_INDIRECT = 4u;

uint surface_tag_bits(uint packed_tag) { return packed_tag >> 8; }
float surface_tag_roughness(uint packed_tag) { return float(packed_tag & 0xFFu) * INV_255; }

// A pixel in a ray or tile list: ((y & 0xffff) << 16) | (x & 0xffff).
uint pack_coord(uvec2 p) { return ((p.y & 0xFFFFu) << 16) | (p.x & 0xFFFFu); }
ivec2 unpack_packed_coord(uint p) { return ivec2(int(p & 0xFFFFu), int((p >> 16) & 0xFFFFu)); }

float safe_rcp(float a) { return a == 0.0 ? 0.0 : 1.0 / a; }

// Not a NaN and |x| ≤ the largest float.
bool is_finite_f32(float x) { return x == x && abs(x) <= 3.402823e38; }
bool is_finite_vec2(vec2 v) { return is_finite_f32(v.x) && is_finite_f32(v.y); }
bool is_finite_vec3(vec3 v) { return is_finite_vec2(v.xy) && is_finite_f32(v.z); }
bool is_finite_vec4(vec4 v) { return is_finite_vec2(v.xy) && is_finite_vec2(v.zw); }

float Luminance(vec3 v) { return clamp(dot(v, vec3(0.2126729, 0.7151522, 0.0721750)), 0.0, 65535.0); }

float reduce_max(vec2 v) { return max(v.x, v.y); }
float reduce_max(vec3 v) { return max(max(v.x, v.y), v.z); }
float reduce_max(vec4 v) { return max(max(v.x, v.y), max(v.z, v.w)); }

// v scaled down so that its luminance does not exceed limit.
vec3 colorspace_brightness_clamp_max(vec3 v, float limit) {
  return v * clamp(limit / max(1e-8, Luminance(abs(v))), 0.0, 1.0);
}

float square(float v) { return v * v; }
vec2 square(vec2 v) { return v * v; }
vec3 square(vec3 v) { return v * v; }

// For the 2-D line o + t d: (distance forward to the boundary of [−1, 1]², distance
// backward). Per axis the planes are at t = (±1 − o) / d; forward is the nearer of the
// axes' farther planes, backward the nearer of the axes' nearer planes, as a distance.
vec2 line_unit_box_intersect_dist(vec2 o, vec2 d) {
  vec2 t0 = (vec2(-1.0) - o) / d;
  vec2 t1 = (vec2(1.0) - o) / d;
  vec2 far_t = max(t0, t1);
  vec2 near_t = min(t0, t1);
  return vec2(min(far_t.x, far_t.y), min(abs(near_t.x), abs(near_t.y)));
}

// The same with each component of d kept at least 1e-8 away from 0 (0 counts as positive).
vec2 line_unit_box_intersect_dist_safe(vec2 o, vec2 d) {
  vec2 s = vec2(d.x >= 0.0 ? 1.0 : -1.0, d.y >= 0.0 ? 1.0 : -1.0);
  return line_unit_box_intersect_dist(o, s * max(vec2(1e-8), abs(d)));
}

// Viewport UV of pixel p: (p + 0.5) / viewport size.
vec2 viewport_uv(vec2 p) { return (p + 0.5) * ssgiSettings.viewport_size.zw; }
vec2 uv_to_ndc(vec2 uv) { return vec2(2.0 * uv.x - 1.0, 1.0 - 2.0 * uv.y); }
vec2 ndc_to_uv(vec2 ndc) { return vec2(0.5 * ndc.x + 0.5, 0.5 - 0.5 * ndc.y); }

vec3 screen_point_to_view(float depth, vec2 uv) {
  vec4 p = view.view_from_clip * vec4(uv_to_ndc(uv), depth, 1.0);
  return p.xyz / p.w;
}

vec3 screen_point_to_world(float depth, vec2 uv) {
  vec4 p = view.world_from_clip * vec4(uv_to_ndc(uv), depth, 1.0);
  return p.xyz / p.w;
}

vec3 world_point_to_ndc(vec3 p) {
  vec4 c = view.clip_from_world * vec4(p, 1.0);
  return c.xyz / c.w;
}

vec3 view_point_to_world(vec3 p) { return (view.world_from_view * vec4(p, 1.0)).xyz; }
vec3 world_dir_to_view(vec3 d) { return mat3(view.view_from_world) * d; }
vec3 world_nrm_to_view(vec3 n) { return mat3(view.view_from_world) * n; }
// A normal stored as n · 0.5 + 0.5.
vec3 world_packed_nrm_to_view(vec3 n) { return mat3(view.view_from_world) * (2.0 * n - 1.0); }

vec3 view_point_to_ndc(vec3 p) {
  vec4 c = view.clip_from_view * vec4(p, 1.0);
  return c.xyz / c.w;
}

vec3 view_dir_to_ndc(vec3 d) { return normalize(mat3(view.clip_from_view) * d); }

float depth_view_to_ndc(float z) {
  vec4 c = view.clip_from_view * vec4(0.0, 0.0, z, 1.0);
  return c.z / c.w;
}

// View distance of reversed depth d: near / d for the infinite reversed perspective
// (clip z = near, clip w = −z_view).
float LinearEyeDepth(float d) { return view.clip_from_view[3][2] / d; }

// Thread a of a 64-thread workgroup covers pixel (a mod 8, a / 8) of its 8 × 8 tile.
uvec2 remap_for_wave_reduction(uint a) { return uvec2(a & 7u, a >> 3); }

// Flattened index of workgroup g of an indirect dispatch of n workgroups.
uint group_index_of(uvec3 g, uvec3 n) { return g.x + g.y * n.x + g.z * n.x * n.y; }

vec3 load_normal_view_space(texture2D tex, ivec2 c) {
  return world_packed_nrm_to_view(texelFetch(tex, c, 0).rgb);
}

// The 64 × 64 blue-noise image, tiled over the screen and shifted by the frame's jitter.
vec4 sample_blue_noise(texture2D tex, ivec2 p) {
  return fract(texelFetch(tex, p & ivec2(63), 0) + sample_data.offset.xyxy);
}

// Interleaved gradient noise (Jimenez 2014) at q = p + seed · (47, 17) · 0.695:
// fract(offset + 52.9829189 · fract(0.06711056 q.x + 0.00583715 q.y)).
float interlieved_gradient_noise(vec2 p, float seed, float offset) {
  vec2 q = p + seed * vec2(47.0, 17.0) * 0.695;
  return fract(offset + 52.9829189 * fract(0.06711056 * q.x + 0.00583715 * q.y));
}

#endif
