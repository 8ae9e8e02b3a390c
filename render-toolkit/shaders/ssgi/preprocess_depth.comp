#version 450
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_samplerless_texture_functions : require
// The hi-Z pyramid: per cell the largest reversed depth, i.e. the nearest surface, so a
// ray in front of a cell's value is in front of all its geometry (the depth pyramid of
// scalable ambient obscurance with a max reduction). Its base is the viewport rounded up
// to a multiple of 64; texels beyond the viewport hold 0 (far), rewritten every frame.
//   hierarchical_depth             mips 0 to 4: each invocation gathers a 2 × 2 block of
//                                  mip 0, each 8 × 8 workgroup reduces to one mip-4 texel
//   HIERARCHICAL_DEPTH_ADDITIONAL  mips 5 and 6 from mip 4 (`hi_z` is a view of mip 4
//                                  alone), one invocation per mip-4 texel
#include "ssgi_common.glsl"

layout(local_size_x = 8, local_size_y = 8, local_size_z = 1) in;

shared float cell_depth[8][8];

#ifndef HIERARCHICAL_DEPTH_ADDITIONAL

layout(set = 0, binding = 0) uniform texture2D raw_depth;
layout(set = 0, binding = 1, SSGI_R_FORMAT) uniform writeonly image2D hi_z_mip0;
layout(set = 0, binding = 2, SSGI_R_FORMAT) uniform writeonly image2D hi_z_mip1;
layout(set = 0, binding = 3, SSGI_R_FORMAT) uniform writeonly image2D hi_z_mip2;
layout(set = 0, binding = 4, SSGI_R_FORMAT) uniform writeonly image2D hi_z_mip3;
layout(set = 0, binding = 5, SSGI_R_FORMAT) uniform writeonly image2D hi_z_mip4;

void hierarchical_depth() {
  const ivec2 g = ivec2(gl_GlobalInvocationID.xy);
  const uvec2 l = gl_LocalInvocationID.xy;
  const ivec2 p0 = 2 * g;
  const ivec2 viewport = ivec2(ssgiSettings.viewport_size.xy);

  // Gathered at the corner the four texels share: w top-left, z top-right, x bottom-left,
  // y bottom-right.
  const vec4 gathered =
      textureGather(sampler2D(raw_depth, point_clamp_sampler), vec2(p0 + 1) * ssgiSettings.target_size.zw, 0);
  const ivec2 offsets[4] = ivec2[4](ivec2(0, 0), ivec2(1, 0), ivec2(0, 1), ivec2(1, 1));
  const float values[4] = float[4](gathered.w, gathered.z, gathered.x, gathered.y);
  float m1 = 0.0;
  for (int i = 0; i < 4; ++i) {
    const ivec2 p = p0 + offsets[i];
    const float d = all(lessThan(p, viewport)) ? values[i] : 0.0;
    imageStore(hi_z_mip0, p, vec4(d));
    m1 = max(m1, d);
  }
  imageStore(hi_z_mip1, g, vec4(m1));
  cell_depth[l.x][l.y] = m1;
  barrier();

  if ((l.x & 1u) == 0u && (l.y & 1u) == 0u) {
    const float m2 = max(max(cell_depth[l.x][l.y], cell_depth[l.x + 1][l.y]),
                         max(cell_depth[l.x][l.y + 1], cell_depth[l.x + 1][l.y + 1]));
    imageStore(hi_z_mip2, g / 2, vec4(m2));
    cell_depth[l.x][l.y] = m2;
  }
  barrier();

  if ((l.x & 3u) == 0u && (l.y & 3u) == 0u) {
    const float m3 = max(max(cell_depth[l.x][l.y], cell_depth[l.x + 2][l.y]),
                         max(cell_depth[l.x][l.y + 2], cell_depth[l.x + 2][l.y + 2]));
    imageStore(hi_z_mip3, g / 4, vec4(m3));
    cell_depth[l.x][l.y] = m3;
  }
  barrier();

  if (l.x == 0u && l.y == 0u) {
    const float m4 = max(max(cell_depth[0][0], cell_depth[4][0]), max(cell_depth[0][4], cell_depth[4][4]));
    imageStore(hi_z_mip4, g / 8, vec4(m4));
  }
}

#else

layout(set = 0, binding = 0) uniform texture2D hi_z;
layout(set = 0, binding = 1, SSGI_R_FORMAT) uniform writeonly image2D hi_z_mip5;
layout(set = 0, binding = 2, SSGI_R_FORMAT) uniform writeonly image2D hi_z_mip6;

void hierarchical_depth_additional() {
  const ivec2 g = ivec2(gl_GlobalInvocationID.xy);
  const uvec2 l = gl_LocalInvocationID.xy;
  const ivec2 mip4_size = textureSize(hi_z, 0);

  cell_depth[l.x][l.y] = all(lessThan(g, mip4_size)) ? texelFetch(hi_z, g, 0).r : 0.0;
  barrier();

  if ((l.x & 1u) == 0u && (l.y & 1u) == 0u) {
    const float m5 = max(max(cell_depth[l.x][l.y], cell_depth[l.x + 1][l.y]),
                         max(cell_depth[l.x][l.y + 1], cell_depth[l.x + 1][l.y + 1]));
    if (all(lessThan(g / 2, imageSize(hi_z_mip5)))) imageStore(hi_z_mip5, g / 2, vec4(m5));
    cell_depth[l.x][l.y] = m5;
  }
  barrier();

  if ((l.x & 3u) == 0u && (l.y & 3u) == 0u) {
    const float m6 = max(max(cell_depth[l.x][l.y], cell_depth[l.x + 2][l.y]),
                         max(cell_depth[l.x][l.y + 2], cell_depth[l.x + 2][l.y + 2]));
    if (all(lessThan(g / 4, imageSize(hi_z_mip6)))) imageStore(hi_z_mip6, g / 4, vec4(m6));
  }
}

#endif
