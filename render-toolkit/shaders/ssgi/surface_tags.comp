#version 450
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_samplerless_texture_functions : require
// Classifies each viewport pixel into the ray classes and stores its world normal:
//   normal_tex        (n · 0.5 + 0.5, tag bits)
//   surface_tags_tex  (tag bits << 8) | roughness byte
// A surface (depth > 0) is glossy when its perceptual roughness is above 0, else mirror;
// it is also indirect when its metallic value is below 1, since the compositor weights
// the diffuse result by 1 − metallic and only fully metallic surfaces can skip it. Sky
// has no bits and packs to 0.
#include "ssgi_common.glsl"

layout(local_size_x = 8, local_size_y = 8, local_size_z = 1) in;

layout(set = 0, binding = 0) uniform texture2D raw_depth;
layout(set = 0, binding = 1) uniform utexture2D deferred_prepass_tex;
layout(set = 0, binding = 2, rgba16f) uniform writeonly image2D normal_tex;
layout(set = 0, binding = 3, r16f) uniform writeonly image2D surface_tags_tex;

void surface_tags() {
  const ivec2 p = ivec2(gl_GlobalInvocationID.xy);
  if (any(greaterThanEqual(p, ivec2(ssgiSettings.viewport_size.xy)))) return;

  const uvec4 words = texelFetch(deferred_prepass_tex, p, 0);
  const vec3 normal = unpack_24bit_normal(words.w);
  // The unorm8 bytes themselves: the roughness byte is floor(roughness · 255) exactly.
  const uint roughness_byte = words.x >> 24;
  const uint metallic_byte = (words.z >> 8) & 0xFFu;
  const bool surface = texelFetch(raw_depth, p, 0).r > 0.0;

  const bool glossy = surface && roughness_byte > 0u;
  const bool indirect = surface && metallic_byte < 255u;
  const bool mirror = surface && !glossy;
  const uint bits = (indirect ? SURFACE_TAG_INDIRECT : 0u) | (glossy ? SURFACE_TAG_GLOSSY : 0u) |
                    (mirror ? SURFACE_TAG_MIRROR : 0u);
  imageStore(normal_tex, p, vec4(normal * 0.5 + 0.5, float(bits)));
  // Sky packs to 0 whatever its g-buffer holds: no class, and no roughness to carry.
  imageStore(surface_tags_tex, p, vec4(float(surface ? (bits << 8) | roughness_byte : 0u)));
}
