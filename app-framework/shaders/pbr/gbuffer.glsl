// The deferred g-buffer: four 32-bit words per pixel.
//   word 0  base colour r, g, b (linear) and perceptual roughness, unorm8 each
//   word 1  emissive colour, RGB9E5 (shared exponent)
//   word 2  reflectance, metallic, diffuse occlusion, flags, unorm8 each (flags as an integer)
//   word 3  the world normal, 24-bit octahedral (12 bits per axis) in the low bits
#ifndef GBUFFER_GLSL
#define GBUFFER_GLSL

const uint GBUFFER_FLAG_UNLIT = 1u;
const uint GBUFFER_FLAG_FOG_ENABLED = 2u;
const uint GBUFFER_FLAG_NO_SHADOWS = 4u;

// Octahedral map of a unit vector onto [−1, 1]².
vec2 octahedral_encode(vec3 v) {
  vec3 n = v / (abs(v.x) + abs(v.y) + abs(v.z));
  vec2 p = n.xy;
  if (n.z < 0.0) p = (1.0 - abs(n.yx)) * vec2(n.x >= 0.0 ? 1.0 : -1.0, n.y >= 0.0 ? 1.0 : -1.0);
  return p;
}

vec3 octahedral_decode(vec2 p) {
  vec3 n = vec3(p, 1.0 - abs(p.x) - abs(p.y));
  float t = clamp(-n.z, 0.0, 1.0);
  n.x += n.x >= 0.0 ? -t : t;
  n.y += n.y >= 0.0 ? -t : t;
  return normalize(n);
}

// Each axis as round(p · 2047) + 2048 in 12 bits: 0 and ±1 are exact.
uint pack_24bit_normal(vec3 n) {
  uvec2 q = uvec2(round(clamp(octahedral_encode(n), -1.0, 1.0) * 2047.0) + 2048.0);
  return q.x | (q.y << 12);
}

vec3 unpack_24bit_normal(uint packed) {
  vec2 q = vec2(float(packed & 0xFFFu), float((packed >> 12) & 0xFFFu));
  return octahedral_decode((q - 2048.0) / 2047.0);
}

// RGB9E5: three 9-bit mantissas sharing a 5-bit exponent (bias 15).
uint pack_rgb9e5(vec3 c) {
  const float max_value = 65408.0;  // (511 / 512) · 2^16
  vec3 v = clamp(c, 0.0, max_value);
  float m = max(max(v.r, v.g), v.b);
  int e = max(-16, int(floor(log2(max(m, 1e-30))))) + 1 + 15;
  float scale = exp2(float(e - 15 - 9));
  if (uint(round(m / scale)) == 512u) {
    e += 1;
    scale *= 2.0;
  }
  uvec3 q = uvec3(round(v / scale));
  return q.r | (q.g << 9) | (q.b << 18) | (uint(e) << 27);
}

vec3 unpack_rgb9e5(uint packed) {
  float scale = exp2(float(int(packed >> 27) - 15 - 9));
  return vec3(float(packed & 0x1FFu), float((packed >> 9) & 0x1FFu), float((packed >> 18) & 0x1FFu)) * scale;
}

uvec4 pack_gbuffer(vec3 base_color, float perceptual_roughness, vec3 emissive, float reflectance, float metallic,
                   float occlusion, uint flags, vec3 normal) {
  return uvec4(packUnorm4x8(vec4(base_color, perceptual_roughness)), pack_rgb9e5(emissive),
               packUnorm4x8(vec4(reflectance, metallic, occlusion, float(flags) / 255.0)), pack_24bit_normal(normal));
}

struct GBufferSample {
  vec3 base_color;
  float perceptual_roughness;
  vec3 emissive;
  float reflectance;
  float metallic;
  float occlusion;
  uint flags;
  vec3 normal;
};

GBufferSample unpack_gbuffer(uvec4 words) {
  GBufferSample s;
  vec4 w0 = unpackUnorm4x8(words.x);
  vec4 w2 = unpackUnorm4x8(words.z);
  s.base_color = w0.rgb;
  s.perceptual_roughness = w0.a;
  s.emissive = unpack_rgb9e5(words.y);
  s.reflectance = w2.r;
  s.metallic = w2.g;
  s.occlusion = w2.b;
  s.flags = (words.z >> 24) & 0xFFu;
  s.normal = unpack_24bit_normal(words.w);
  return s;
}

#endif
