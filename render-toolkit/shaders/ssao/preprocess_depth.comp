#version 450
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_samplerless_texture_functions : require
// The depth chain of ambient occlusion: mip 0 a copy of the prepass depth, each further
// mip a weighted average of 2 × 2 texels of the one before, which keeps the nearest depth
// and the depths close behind it (a far background does not pull a foreground edge
// back). One invocation per mip-1 texel; an 8 × 8 workgroup covers 16 × 16 pixels and
// reduces through workgroup memory down to one mip-4 texel.
#include "ssao_common.glsl"

layout(local_size_x = 8, local_size_y = 8, local_size_z = 1) in;

layout(set = 0, binding = 0) uniform texture2D input_depth;
layout(set = 0, binding = 1, SSAO_R_FORMAT) uniform writeonly image2D preprocessed_depth_mip0;
layout(set = 0, binding = 2, SSAO_R_FORMAT) uniform writeonly image2D preprocessed_depth_mip1;
layout(set = 0, binding = 3, SSAO_R_FORMAT) uniform writeonly image2D preprocessed_depth_mip2;
layout(set = 0, binding = 4, SSAO_R_FORMAT) uniform writeonly image2D preprocessed_depth_mip3;
layout(set = 0, binding = 5, SSAO_R_FORMAT) uniform writeonly image2D preprocessed_depth_mip4;

shared float previous_mip_depth[8][8];

// Effect radius e = 0.75 · 0.5 · 1.457 with a falloff over its last 61.5 %: a depth equal
// to the smallest of the four weighs 1, one e beyond it 0.
float weighted_average(float z0, float z1, float z2, float z3) {
  const float effect_radius = 0.75 * 0.5 * 1.457;
  const float falloff_range = 0.615 * effect_radius;
  const float falloff_from = effect_radius * (1.0 - 0.615);
  const float falloff_mul = -1.0 / falloff_range;
  const float falloff_add = falloff_from / falloff_range + 1.0;
  const float min_depth = min(min(z0, z1), min(z2, z3));
  const vec4 z = vec4(z0, z1, z2, z3);
  const vec4 w = clamp((z - min_depth) * falloff_mul + falloff_add, 0.0, 1.0);
  return dot(w, z) / (w.x + w.y + w.z + w.w);
}

// Invocations past the textures' edge (whole workgroups cover the viewport) store nothing.
#define store(mip, p, depth)                              \
  if (inside(p, imageSize(mip))) imageStore(mip, p, vec4(depth))

void preprocess_depth() {
  const ivec2 base = ivec2(gl_GlobalInvocationID.xy) + SSAO_TEXTURE_ORIGIN / 2;
  const uvec2 l = gl_LocalInvocationID.xy;
  const ivec2 p0 = 2 * base;

  // Gathered at p0's top-left corner one texel on: w p0, z p0 + (1, 0), x p0 + (0, 1),
  // y p0 + (1, 1).
  const vec2 texel = 1.0 / viewport_size_uniform.target_size;
  const vec4 d = textureGatherOffset(sampler2D(input_depth, point_clamp_sampler), vec2(p0) * texel, ivec2(1, 1), 0);
  store(preprocessed_depth_mip0, p0, d.w);
  store(preprocessed_depth_mip0, p0 + ivec2(1, 0), d.z);
  store(preprocessed_depth_mip0, p0 + ivec2(0, 1), d.x);
  store(preprocessed_depth_mip0, p0 + ivec2(1, 1), d.y);

  const float mip1 = weighted_average(d.w, d.z, d.x, d.y);
  store(preprocessed_depth_mip1, base, mip1);
  previous_mip_depth[l.x][l.y] = mip1;
  barrier();

  if ((l.x & 1u) == 0u && (l.y & 1u) == 0u) {
    const float mip2 = weighted_average(previous_mip_depth[l.x][l.y], previous_mip_depth[l.x + 1][l.y],
                                        previous_mip_depth[l.x][l.y + 1], previous_mip_depth[l.x + 1][l.y + 1]);
    store(preprocessed_depth_mip2, base / 2, mip2);
    previous_mip_depth[l.x][l.y] = mip2;
  }
  barrier();

  if ((l.x & 3u) == 0u && (l.y & 3u) == 0u) {
    const float mip3 = weighted_average(previous_mip_depth[l.x][l.y], previous_mip_depth[l.x + 2][l.y],
                                        previous_mip_depth[l.x][l.y + 2], previous_mip_depth[l.x + 2][l.y + 2]);
    store(preprocessed_depth_mip3, base / 4, mip3);
    previous_mip_depth[l.x][l.y] = mip3;
  }
  barrier();

  if (l.x == 0u && l.y == 0u) {
    const float mip4 = weighted_average(previous_mip_depth[0][0], previous_mip_depth[4][0], previous_mip_depth[0][4],
                                        previous_mip_depth[4][4]);
    store(preprocessed_depth_mip4, base / 8, mip4);
  }
}
