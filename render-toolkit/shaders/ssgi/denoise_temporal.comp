#version 450
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_samplerless_texture_functions : require
// Temporal accumulation of one class (INDIRECT_RAY, GLOSSY_RAY or mirror), one 64-thread
// workgroup per listed 8 × 8 tile: the class history read where the pixel was last
// frame, clamped to the box mean ± one standard deviation of this frame's 3 × 3
// neighbourhood (widened to hold the centre), blended in with weight
// saturate(0.5 (1 − 2 |motion|)). History across a disocclusion (linear depths further
// apart than max(0.01, 2 %)), off screen or not finite is dropped. Alpha is never
// blended, so the reflection hit flag of this frame stays sharp.
#include "ssgi_common.glsl"

layout(local_size_x = 64, local_size_y = 1, local_size_z = 1) in;

layout(set = 0, binding = 0) uniform texture2D motion_vector_tex;
layout(set = 0, binding = 1) uniform texture2D raw_depth;
layout(set = 0, binding = 2) uniform texture2D radiance_tex;
layout(set = 0, binding = 3) uniform texture2D prev_radiance_tex;
layout(std430, set = 0, binding = 4) readonly buffer DenoiseTileList { uint denoise_tile_list[]; };
layout(set = 0, binding = 5) uniform texture2D surface_tags_tex;
layout(set = 0, binding = 6, SSGI_RGBA_FORMAT) uniform writeonly image2D combine_radiance_tex;
layout(std430, set = 0, binding = 7) readonly buffer RayCounters { uint ray_counters[]; };
layout(set = 0, binding = 8) uniform texture2D prev_depth;

#if defined(INDIRECT_RAY)
const uint CLASS_BIT = SURFACE_TAG_INDIRECT;
#elif defined(GLOSSY_RAY)
const uint CLASS_BIT = SURFACE_TAG_GLOSSY;
#else
const uint CLASS_BIT = SURFACE_TAG_MIRROR;
#endif

vec4 finite_or_zero(vec4 v) { return is_finite_vec4(v) ? v : vec4(0.0); }

vec4 accumulated(ivec2 p) {
  const ivec2 size = ivec2(ssgiSettings.viewport_size.xy);
  const vec2 motion = texelFetch(motion_vector_tex, p, 0).xy;
  const float current_depth = texelFetch(raw_depth, p, 0).r;
  if (current_depth <= 0.0) return vec4(0.0);

  vec4 mean = vec4(0.0), second_moment = vec4(0.0);
  for (int y = -1; y <= 1; ++y)
    for (int x = -1; x <= 1; ++x) {
      const vec4 v = finite_or_zero(texelFetch(radiance_tex, clamp(p + ivec2(x, y), ivec2(0), size - 1), 0));
      mean += v;
      second_moment += v * v;
    }
  mean /= 9.0;
  second_moment /= 9.0;
  const vec4 deviation = sqrt(max(second_moment - mean * mean, vec4(0.0)));
  const vec4 current = finite_or_zero(texelFetch(radiance_tex, p, 0));
  const vec4 box_min = min(mean - deviation, current);
  const vec4 box_max = max(mean + deviation, current);

  const vec2 previous_uv = viewport_uv(vec2(p)) - motion;
  if (!is_finite_vec2(previous_uv) || any(lessThan(previous_uv, vec2(0.0))) ||
      any(greaterThanEqual(previous_uv, vec2(1.0))))
    return current;
  const ivec2 previous_pixel = ivec2(previous_uv * ssgiSettings.viewport_size.xy);
  const float previous_depth = texelFetch(prev_depth, previous_pixel, 0).r;
  if (previous_depth <= 0.0) return current;
  const float Dp = LinearEyeDepth(previous_depth), Dc = LinearEyeDepth(current_depth);
  if (abs(Dc - Dp) > max(0.01, 0.02 * max(Dp, Dc))) return current;
  vec4 history = texelFetch(prev_radiance_tex, previous_pixel, 0);
  if (!is_finite_vec4(history)) return current;
  history = clamp(history, box_min, box_max);
  const float k = clamp(0.5 * (1.0 - 2.0 * length(motion)), 0.0, 1.0);
  return vec4(current.rgb + (history.rgb - current.rgb) * k, current.a);
}

void denoise_temporal() {
  const uint w = group_index_of(gl_WorkGroupID, gl_NumWorkGroups);
  if (w >= ray_counters[1]) return;
  const ivec2 p = unpack_packed_coord(denoise_tile_list[w]) + ivec2(remap_for_wave_reduction(gl_LocalInvocationIndex));
  if (any(greaterThanEqual(p, ivec2(ssgiSettings.viewport_size.xy)))) return;
  if ((surface_tag_bits(uint(texelFetch(surface_tags_tex, p, 0).r)) & CLASS_BIT) == 0u) return;
  imageStore(combine_radiance_tex, p, accumulated(p));
}
