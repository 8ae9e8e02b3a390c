// env_prefilter::utils: the uniform records, face directions, tangent frames and the
// Hammersley sequence of the prefilter's shaders.
#ifndef ENV_PREFILTER_UTILS_GLSL
#define ENV_PREFILTER_UTILS_GLSL

const float PI = 3.14159265358979;

struct FaceUniforms {
  uint face_index;
  uint face_size;
  uint src_width;
  uint src_height;
};

struct SpecularUniforms {
  uint face_index;
  uint face_size;
  float roughness;
  uint mip_level;
  uint src_face_size;
  uint _padding_a;
  uint _padding_b;
  uint _padding_c;
};

// The direction through `uv` of cube face `face` (+X, −X, +Y, −Y, +Z, −Z), s = 2·uv − 1.
vec3 face_direction(uint face, vec2 uv) {
  vec2 s = 2.0 * uv - 1.0;
  vec3 d;
  if (face == 0u) d = vec3(1.0, -s.y, -s.x);
  else if (face == 1u) d = vec3(-1.0, -s.y, s.x);
  else if (face == 2u) d = vec3(s.x, 1.0, s.y);
  else if (face == 3u) d = vec3(s.x, -1.0, -s.y);
  else if (face == 4u) d = vec3(s.x, -s.y, 1.0);
  else d = vec3(-s.x, -s.y, -1.0);
  return normalize(d);
}

// Columns (T, B, N) of a frame around N: B starts as +Y (±Z when N is along Y).
mat3 tangent_frame(vec3 n) {
  vec3 b = vec3(0.0, 1.0, 0.0);
  float up = dot(n, b);
  if (1.0 - abs(up) <= 1e-7) b = up > 0.0 ? vec3(0.0, 0.0, 1.0) : vec3(0.0, 0.0, -1.0);
  vec3 t = normalize(cross(b, n));
  b = normalize(cross(n, t));
  return mat3(t, b, n);
}

// Hammersley point i of n: (i / n, the 32 bits of i reversed × 2⁻³²).
vec2 hammersley(uint i, uint n) {
  return vec2(float(i) / float(n), float(bitfieldReverse(i)) * 2.3283064365386963e-10);
}

#endif
