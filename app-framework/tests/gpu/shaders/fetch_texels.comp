#version 450
// texels[i] = the texel at coords[i].xy of mip coords[i].z, unfiltered.
layout(local_size_x = 64) in;
layout(set = 0, binding = 0) uniform texture2D source;
layout(set = 0, binding = 1) uniform sampler nearest;
layout(set = 0, binding = 2) readonly buffer Coordinates { ivec4 coords[]; };
layout(set = 0, binding = 3) writeonly buffer Texels { vec4 texels[]; };

void fetch_texels() {
  const uint i = gl_GlobalInvocationID.x;
  if (i >= coords.length()) return;
  texels[i] = texelFetch(sampler2D(source, nearest), coords[i].xy, coords[i].z);
}
