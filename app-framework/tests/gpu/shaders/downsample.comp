#version 450
// destination(x, y, layer) = mean of the 2×2 source texels (2x, 2y) … (2x+1, 2y+1) of that layer.
layout(local_size_x = 4, local_size_y = 4) in;
layout(set = 0, binding = 0) uniform texture2DArray source;
layout(set = 0, binding = 1) uniform sampler nearest;
layout(set = 0, binding = 2, r32f) uniform writeonly image2DArray destination;

void downsample() {
  ivec3 p = ivec3(gl_GlobalInvocationID);
  if (any(greaterThanEqual(p, imageSize(destination)))) return;
  float sum = 0.0;
  for (int dy = 0; dy < 2; ++dy)
    for (int dx = 0; dx < 2; ++dx)
      sum += texelFetch(sampler2DArray(source, nearest), ivec3(2 * p.xy + ivec2(dx, dy), p.z), 0).r;
  imageStore(destination, p, vec4(sum * 0.25));
}
