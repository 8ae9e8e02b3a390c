#version 450
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_samplerless_texture_functions : require
// Reprojects last frame's lit radiance into this frame for the ray passes: each surface
// pixel's world point through last frame's clip_from_world, read where it was. Sky, and
// points that were outside last frame's view or behind its camera, get 0, so no stale
// light survives. The viewport is assumed not to have moved between the frames.
#include "ssgi_common.glsl"

layout(local_size_x = 8, local_size_y = 8, local_size_z = 1) in;

layout(set = 0, binding = 0) uniform texture2D raw_depth;
layout(set = 0, binding = 1) uniform texture2D prev_radiance_tex;
layout(set = 0, binding = 2, SSGI_RGBA_FORMAT) uniform writeonly image2D radiance_tex;

vec4 reprojected_radiance(ivec2 p) {
  const float depth = texelFetch(raw_depth, p, 0).r;
  if (depth <= 0.0) return vec4(0.0);
  const vec3 world = screen_point_to_world(depth, viewport_uv(vec2(p)));
  const vec4 clip = view_prev.clip_from_world * vec4(world, 1.0);
  if (!is_finite_f32(clip.w) || abs(clip.w) <= 1e-6) return vec4(0.0);
  const vec2 uv = ndc_to_uv(clip.xy / clip.w);
  if (!is_finite_vec2(uv) || any(lessThan(uv, vec2(0.0))) || any(greaterThanEqual(uv, vec2(1.0)))) return vec4(0.0);
  return texelFetch(prev_radiance_tex, ivec2(uv * ssgiSettings.viewport_size.xy), 0);
}

void prepare() {
  const ivec2 p = ivec2(gl_GlobalInvocationID.xy);
  if (any(greaterThanEqual(p, ivec2(ssgiSettings.viewport_size.xy)))) return;
  imageStore(radiance_tex, p, reprojected_radiance(p));
}
