#version 450
#extension GL_EXT_samplerless_texture_functions : require
// One output texture into its linear buffer: tiles become the batch dimension, pixels
// are stored row by row, channels last. Pixel (x, y) lies in tile
// n = x / t + (y / t) · T at (u, v) = (x mod t, y mod t); channel c goes to element
// (n · t² + v · t + u) · C + c.
layout(local_size_x = 8, local_size_y = 8, local_size_z = 1) in;

#if defined(SEGMENTATION)
layout(std430, set = 0, binding = 0) buffer Output { uint elements[]; } out_buffer;
layout(set = 0, binding = 1) uniform utexture2D input_texture;
#else
layout(std430, set = 0, binding = 0) buffer Output { float elements[]; } out_buffer;
layout(set = 0, binding = 1) uniform texture2D input_texture;
#endif
#if defined(RGBDEPTH)
layout(set = 0, binding = 2) uniform texture2D depth_texture;
#endif

layout(std140, set = 1, binding = 0) uniform LinearizationUniform {
  uint batch_resolution;
  uint tile_size;
  uint texture_size;
} params;

#if defined(RGBA) || defined(RGBDEPTH)
const uint channels = 4;
#elif defined(RGB)
const uint channels = 3;
#else
const uint channels = 1;
#endif

void read_texture() {
  const uvec2 pixel = gl_GlobalInvocationID.xy;
  if (pixel.x >= params.texture_size || pixel.y >= params.texture_size) return;
  const uint t = params.tile_size;
  const uint n = pixel.x / t + (pixel.y / t) * params.batch_resolution;
  const uint u = pixel.x % t, v = pixel.y % t;
  const uint base = (n * t * t + v * t + u) * channels;
#if defined(SEGMENTATION)
  out_buffer.elements[base] = texelFetch(input_texture, ivec2(pixel), 0).r;
#elif defined(LINEARDEPTH)
  out_buffer.elements[base] = texelFetch(input_texture, ivec2(pixel), 0).r;
#else
  const vec4 color = texelFetch(input_texture, ivec2(pixel), 0);
  out_buffer.elements[base] = color.r;
  out_buffer.elements[base + 1] = color.g;
  out_buffer.elements[base + 2] = color.b;
#if defined(RGBA)
  out_buffer.elements[base + 3] = color.a;
#elif defined(RGBDEPTH)
  out_buffer.elements[base + 3] = texelFetch(depth_texture, ivec2(pixel), 0).r;
#endif
#endif
}
