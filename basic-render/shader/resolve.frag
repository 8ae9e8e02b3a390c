#version 450
#extension GL_EXT_samplerless_texture_functions : require
// An override product made viewable, over the view's picture:
//   SEGMENTAION         ids as red levels, id / 255
//   SEGMENTAION, COLOR  ids as distinct colours, 0.1 + 0.8 · (h₂, h₃, h₅) of id + 10 (the
//                       radical inverses in bases 2, 3 and 5); id 0 black
//   DEPTH               the raw device depth in red
//   RGBA                the colour image as it is
layout(location = 0) in vec2 uv;
layout(location = 0) out vec4 out_color;

#ifdef SEGMENTAION
layout(set = 0, binding = 0) uniform utexture2D ids;

// n's digits in base b mirrored behind the radix point.
float radical_inverse(uint n, uint base) {
  float scale = 1.0 / float(base);
  float digit_weight = scale;
  float result = 0.0;
  while (n > 0u) {
    result += float(n % base) * digit_weight;
    n /= base;
    digit_weight *= scale;
  }
  return result;
}
#else
layout(set = 0, binding = 0) uniform texture2D product;
layout(set = 0, binding = 1) uniform sampler product_sampler;
#endif

void fragment() {
#ifdef SEGMENTAION
  ivec2 size = textureSize(ids, 0);
  uint id = texelFetch(ids, ivec2(uv * vec2(size)), 0).r;
#ifdef COLOR
  if (id == 0u) {
    out_color = vec4(0.0, 0.0, 0.0, 1.0);
  } else {
    uint n = id + 10u;
    out_color = vec4(0.1 + 0.8 * vec3(radical_inverse(n, 2u), radical_inverse(n, 3u), radical_inverse(n, 5u)), 1.0);
  }
#else
  out_color = vec4(float(id) / 255.0, 0.0, 0.0, 1.0);
#endif
#elif defined(DEPTH)
  out_color = vec4(texture(sampler2D(product, product_sampler), uv).r, 0.0, 0.0, 1.0);
#else
  out_color = texture(sampler2D(product, product_sampler), uv);
#endif
}
