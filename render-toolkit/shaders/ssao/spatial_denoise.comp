#version 450
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_samplerless_texture_functions : require
// The edge-preserving 3 × 3 blur of the noisy visibility: each neighbour weighs the
// product of the two pixels' edge weights towards each other (the diagonals through
// either path, × 0.425), the centre 1.2. Taps past the textures' edge repeat the edge.
#include "ssao_common.glsl"

layout(local_size_x = 8, local_size_y = 8, local_size_z = 1) in;

layout(set = 0, binding = 0) uniform texture2D ambient_occlusion_noisy;
layout(set = 0, binding = 1) uniform utexture2D depth_differences;
layout(set = 0, binding = 2, SSAO_R_FORMAT) uniform writeonly image2D ambient_occlusion;

ivec2 size;

// (left, right, top, bottom) of the pixel at p.
vec4 edges(ivec2 p) { return unpackUnorm4x8(texelFetch(depth_differences, clamp(p, ivec2(0), size - 1), 0).r); }
float noisy(ivec2 p) { return texelFetch(ambient_occlusion_noisy, clamp(p, ivec2(0), size - 1), 0).r; }

void spatial_denoise() {
  const ivec2 pixel = ivec2(gl_GlobalInvocationID.xy) + SSAO_TEXTURE_ORIGIN;
  size = imageSize(ambient_occlusion);
  if (!inside(pixel, size)) return;
  const vec4 c = edges(pixel);
  const vec4 l = edges(pixel + ivec2(-1, 0));
  const vec4 r = edges(pixel + ivec2(1, 0));
  const vec4 t = edges(pixel + ivec2(0, -1));
  const vec4 b = edges(pixel + ivec2(0, 1));

  const float left = c.x * l.y;
  const float right = c.y * r.x;
  const float top = c.z * t.w;
  const float bottom = c.w * b.z;
  const float top_left = 0.425 * (top * t.x + left * l.z);
  const float top_right = 0.425 * (top * t.y + right * r.z);
  const float bottom_left = 0.425 * (bottom * b.x + left * l.w);
  const float bottom_right = 0.425 * (bottom * b.y + right * r.w);
  const float centre = 1.2;

  const float sum = centre * noisy(pixel) + left * noisy(pixel + ivec2(-1, 0)) + right * noisy(pixel + ivec2(1, 0)) +
                    top * noisy(pixel + ivec2(0, -1)) + bottom * noisy(pixel + ivec2(0, 1)) +
                    top_left * noisy(pixel + ivec2(-1, -1)) + top_right * noisy(pixel + ivec2(1, -1)) +
                    bottom_left * noisy(pixel + ivec2(-1, 1)) + bottom_right * noisy(pixel + ivec2(1, 1));
  const float weight = centre + left + right + top + bottom + top_left + top_right + bottom_left + bottom_right;
  imageStore(ambient_occlusion, pixel, vec4(sum / weight));
}
