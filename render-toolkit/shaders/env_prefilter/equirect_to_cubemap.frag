#version 450
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_samplerless_texture_functions : require
// One face of the intermediate cube from the equirectangular source, read with a bilinear
// filter by hand (the 32-bit float source is not filterable): u = 0.5 + atan2(d.z, −d.x) / 2π
// wraps around, v = acos(d.y) / π (0 at +Y) clamps.
#include "env_prefilter_utils.glsl"

layout(set = 0, binding = 0) uniform texture2D source;
layout(std140, set = 0, binding = 1) uniform Face { FaceUniforms face; };

layout(location = 0) in vec2 uv;
layout(location = 0) out vec4 out_color;

vec4 source_texel(int x, int y, ivec2 size) {
  int column = x % size.x;
  if (column < 0) column += size.x;
  return texelFetch(source, ivec2(column, clamp(y, 0, size.y - 1)), 0);
}

void equirect_to_cubemap_fragment() {
  vec3 d = face_direction(face.face_index, uv);
  vec2 st = vec2(0.5 + 0.5 * atan(d.z, -d.x) / PI, acos(clamp(d.y, -1.0, 1.0)) / PI);
  ivec2 size = ivec2(face.src_width, face.src_height);
  vec2 p = st * vec2(size) - 0.5;
  vec2 i = floor(p);
  vec2 w = p - i;
  int x = int(i.x), y = int(i.y);
  vec4 top = mix(source_texel(x, y, size), source_texel(x + 1, y, size), w.x);
  vec4 bottom = mix(source_texel(x, y + 1, size), source_texel(x + 1, y + 1, size), w.x);
  out_color = mix(top, bottom, w.y);
}
