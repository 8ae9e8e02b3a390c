#version 450
// texels[y · width + x] = texel (x, y) of mip `level` of the source, unfiltered.
layout(local_size_x = 8, local_size_y = 8) in;
layout(set = 0, binding = 0) uniform texture2D source;
layout(set = 0, binding = 1) uniform sampler nearest;
layout(set = 0, binding = 2) writeonly buffer Texels { vec4 texels[]; };
layout(push_constant) uniform Level { int level; };

void level_texels() {
  const ivec2 size = textureSize(sampler2D(source, nearest), level);
  const ivec2 p = ivec2(gl_GlobalInvocationID.xy);
  if (any(greaterThanEqual(p, size))) return;
  texels[p.y * size.x + p.x] = texelFetch(sampler2D(source, nearest), p, level);
}
