#version 450
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_samplerless_texture_functions : require
// Spatial denoise and upsampling of the traced cells to every pixel of a class, one
// 64-thread workgroup per listed 8 × 8 tile. The pixel p lies in cell ⌊p / s⌋; the cell
// c was traced at its pixel clamp(c s + subframe_offset) this frame.
//   INDIRECT_RAY  9 cells over ±4 around p's own, weighted by the likeness of depth and
//                 normal; at s = 1 the traced value is p's own and is copied.
//   reflections   1 to 16 cells by roughness (at least 5 below full resolution), each
//                 neighbour's ray reweighted by the ratio estimator: the PDF this pixel's
//                 lobe gives that ray over the PDF it was drawn with.
#include "ssgi_common.glsl"

layout(local_size_x = 64, local_size_y = 1, local_size_z = 1) in;

layout(set = 0, binding = 0) uniform texture2D normals;
layout(set = 0, binding = 1) uniform texture2D hi_z_depth;
layout(set = 0, binding = 2) uniform texture2D radiance_tex;
layout(set = 0, binding = 3) uniform texture2D blue_noise;
layout(std430, set = 0, binding = 4) readonly buffer DenoiseTileList { uint denoise_tile_list[]; };
layout(set = 0, binding = 5) uniform texture2D surface_tags_tex;
#ifdef INDIRECT_RAY
layout(set = 0, binding = 6, SSGI_RGBA_FORMAT) uniform writeonly image2D ssid;
layout(std430, set = 0, binding = 7) readonly buffer RayCounters { uint ray_counters[]; };
const uint CLASS_BIT = SURFACE_TAG_INDIRECT;
#else
layout(set = 0, binding = 6) uniform texture2D pdf_tex;
layout(set = 0, binding = 7, SSGI_RGBA_FORMAT) uniform writeonly image2D ssr;
layout(std430, set = 0, binding = 8) readonly buffer RayCounters { uint ray_counters[]; };
#ifdef GLOSSY_RAY
const uint CLASS_BIT = SURFACE_TAG_GLOSSY;
#else
const uint CLASS_BIT = SURFACE_TAG_MIRROR;
#endif
#endif

// Offsets are rounded half up.
ivec2 round_offset(vec2 x) { return ivec2(floor(x + 0.5)); }

// The pixel traced for cell c this frame.
ivec2 traced_pixel(ivec2 c, int s) {
  const ivec2 full_max = ivec2(ssgiSettings.viewport_size.xy) - 1;
  return clamp(c * s + ivec2(sample_data.subframe_offset), ivec2(0), full_max);
}

ivec2 cell_of(ivec2 p, ivec2 offset, int s) {
  const ivec2 low_max = (ivec2(ssgiSettings.viewport_size.xy) + s - 1) / s - 1;
  return clamp(p / s + offset, ivec2(0), low_max);
}

bool of_class(ivec2 q) { return (uint(texelFetch(normals, q, 0).a) & CLASS_BIT) != 0u; }

#ifdef INDIRECT_RAY
const uint INDIRECT_SAMPLES = 9u;
const float INDIRECT_FOOTPRINT = 8.0;  // cells

vec4 upsampled_indirect(ivec2 p, int s) {
  const float dc = LinearEyeDepth(texelFetch(hi_z_depth, p, 0).r);
  const vec3 nc = texelFetch(normals, p, 0).xyz * 2.0 - 1.0;
  const vec2 noise = texelFetch(blue_noise, p & ivec2(63), 0).yw + sample_data.offset.xy;
  vec4 sum = vec4(0.0);
  float total = 0.0;
  for (uint i = 0u; i < INDIRECT_SAMPLES; ++i) {
    const ivec2 offset = round_offset((fract(hammersley_2d(i, INDIRECT_SAMPLES) + noise) - 0.5) * INDIRECT_FOOTPRINT);
    const ivec2 cell = cell_of(p, offset, s);
    const ivec2 q = traced_pixel(cell, s);
    const vec3 n = texelFetch(normals, q, 0).xyz * 2.0 - 1.0;
    const float d = LinearEyeDepth(texelFetch(hi_z_depth, q, 0).r);
    // exp2(−2 |Δ linear depth| − 4 (1 − cos θ)), for traced pixels of the class only.
    const float weight = exp2(-2.0 * abs(dc - d) - 4.0 * (1.0 - max(dot(nc, n), 0.0))) * (of_class(q) ? 1.0 : 0.0);
    sum += texelFetch(radiance_tex, cell, 0) * weight;
    total += weight;
  }
  return sum * safe_rcp(total);
}
#else
vec4 resolved_reflection(ivec2 p, int s, float depth, float perceptual_roughness) {
  const float roughness = perceptual_roughness_to_roughness(perceptual_roughness);
  const vec2 uv = viewport_uv(vec2(p));
  const vec3 vP = screen_point_to_view(depth, uv);
  const vec3 vV = normalize(-vP);
  const vec3 wN = texelFetch(normals, p, 0).xyz * 2.0 - 1.0;
  const vec3 vN = world_dir_to_view(wN);
  const vec3 wV = normalize(view.world_position.xyz - screen_point_to_world(depth, uv));
  const vec3 Vt = to_tangent_frame(wV, wN);
  const vec2 noise = texelFetch(blue_noise, p & ivec2(63), 0).yw + sample_data.offset.yy;

  // Rougher lobes gather more and wider: f = saturate(8 pr), 1 + ⌊15 f + ½⌋ samples over
  // 12 √f cells.
  const float f = clamp(8.0 * perceptual_roughness, 0.0, 1.0);
  uint count = 1u + uint(floor(15.0 * f + 0.5));
  float size = 12.0 * sqrt(f);
  if (s > 1) {
    size = max(size, 3.0);
    count = max(count, 5u);
  }
  vec4 sum = vec4(0.0);
  float total = 0.0;
  for (uint i = 0u; i < count; ++i) {
    const vec2 u = fract(hammersley_2d(i, count) + noise);
#ifdef GLOSSY_RAY
    const ivec2 offset = round_offset((2.0 * u - 1.0) * size);
#else
    const ivec2 offset = round_offset((u - 0.5) * size);
#endif
    const ivec2 cell = cell_of(p, offset, s);
    const ivec2 q = traced_pixel(cell, s);
    if (!of_class(q)) continue;
    const vec4 L = texelFetch(radiance_tex, cell, 0);
    const vec4 ray = texelFetch(pdf_tex, cell, 0);  // direction, inverse PDF
    const vec3 d = ray.xyz;
    const float inverse_pdf = ray.w;
    if (inverse_pdf <= 0.0 || !is_finite_f32(inverse_pdf) || !is_finite_vec3(d) || !is_finite_vec4(L)) continue;
    const float bilateral =
        exp2(-4.0 * abs(depth - texelFetch(hi_z_depth, q, 0).r) -
             4.0 * (1.0 - max(dot(vN, load_normal_view_space(normals, q)), 0.0)));
    const vec3 half_sum = vV + d;
    const float half_sum2 = dot(half_sum, half_sum);
    if (!is_finite_f32(half_sum2) || half_sum2 <= 1e-12) continue;
    const float NoH = max(0.0, dot(vN, normalize(half_sum)));
    if (NoH <= 0.0) continue;
    const float local_pdf = visible_ggx_pdf(Vt, NoH, roughness);
    if (local_pdf <= 0.0 || !is_finite_f32(local_pdf)) continue;
    const float weight = max(0.0, local_pdf * inverse_pdf) * bilateral;
    sum += L * weight;
    total += weight;
  }
  // Alpha: the averaged hit flag, the reflection's coverage.
  return sum * safe_rcp(total);
}
#endif

void denoise_spatial() {
  const uint w = group_index_of(gl_WorkGroupID, gl_NumWorkGroups);
  if (w >= ray_counters[1]) return;
  const ivec2 p = unpack_packed_coord(denoise_tile_list[w]) + ivec2(remap_for_wave_reduction(gl_LocalInvocationIndex));
  if (any(greaterThanEqual(p, ivec2(ssgiSettings.viewport_size.xy)))) return;
  const uint tag = uint(texelFetch(surface_tags_tex, p, 0).r);
  const bool in_class = (surface_tag_bits(tag) & CLASS_BIT) != 0u;
  const float depth = texelFetch(hi_z_depth, p, 0).r;
  const int s = int(ssgiSettings.resolution_scale);
#ifdef INDIRECT_RAY
  if (!in_class || depth <= 0.0) {
    imageStore(ssid, p, vec4(0.0));
  } else if (s == 1) {
    imageStore(ssid, p, texelFetch(radiance_tex, p, 0));
  } else {
    imageStore(ssid, p, upsampled_indirect(p, s));
  }
#else
  if (!in_class) return;
  imageStore(ssr, p, depth <= 0.0 ? vec4(0.0) : resolved_reflection(p, s, depth, surface_tag_roughness(tag)));
#endif
}
