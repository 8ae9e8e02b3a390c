// What the three ambient-occlusion passes share: the common bind group (set 1), the
// storage format and the fast arc-cosine.
//
// Every AO texture has the viewport's size, as the prepass textures do, so a pass
// addresses them from origin 0 (view.viewport.xy is the viewport's place in its target,
// not in these textures) and `target_size` equals `viewport_size`. Depth is reversed:
// 1 at the near plane, 0 at infinity.
//
// Include after #version 450 and GL_GOOGLE_include_directive.
#ifndef SSAO_COMMON_GLSL
#define SSAO_COMMON_GLSL

#ifdef USE_R16FLOAT
#define SSAO_R_FORMAT r16f
#else
#define SSAO_R_FORMAT r32f
#endif

layout(set = 1, binding = 0) uniform sampler point_clamp_sampler;
layout(set = 1, binding = 1) uniform sampler linear_clamp_sampler;

// The framework's view record alone: binding 3 is the viewport size, not the previous view.
#define VIEW_RECORDS_SET 1
#define VIEW_RECORDS_BINDING 2
#include "pbr/view_records.glsl"

layout(std140, set = 1, binding = 3) uniform ViewportSize {
  vec2 target_size;    // the AO textures' size in pixels
  vec2 viewport_size;  // the viewport's size in pixels
} viewport_size_uniform;

const float SSAO_PI = 3.141592653589793;
const float SSAO_HALF_PI = 1.5707963267948966;

// acos(x) to within 0.007 on [−1, 1]: r = (−0.156583 |x| + π/2) √(1 − |x|), r for x ≥ 0,
// else π − r.
float fast_acos(float x) {
  const float r = (-0.156583 * abs(x) + SSAO_HALF_PI) * sqrt(1.0 - abs(x));
  return x >= 0.0 ? r : SSAO_PI - r;
}

// Where the passes start in the textures: the viewport's origin there, aligned down to
// even pixels (0 here, see above).
const ivec2 SSAO_TEXTURE_ORIGIN = ivec2(0);

bool inside(ivec2 p, ivec2 size) { return all(greaterThanEqual(p, ivec2(0))) && all(lessThan(p, size)); }

#endif
