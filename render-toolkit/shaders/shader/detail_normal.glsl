// Detail normal mapping: a second tangent-space normal map blended over the base one.
#ifndef DETAIL_NORMAL_GLSL
#define DETAIL_NORMAL_GLSL

// A texel t ∈ [0, 1]³ as a tangent-space normal n = t · 2 − 1, its x and y scaled by
// `strength` (z unchanged).
vec3 unpack_tangent_normal(vec3 t, float strength) {
  vec3 n = t * 2.0 - 1.0;
  return vec3(n.xy * strength, n.z);
}

// Reoriented normal mapping (Barré-Brisebois and Hill, "Blending in Detail", 2012): the
// detail normal rotated by the rotation that takes +Z to the base normal,
//   t = n_base + (0, 0, 1),  u = n_detail · (−1, −1, 1),  r = t · (t · u) / t.z − u,
// repacked as a texel (r + 1) / 2. A flat detail (0, 0, 1) returns the base normal.
vec3 blend_detail_normal(vec3 base_texel, vec3 detail_texel, float detail_strength) {
  vec3 t = unpack_tangent_normal(base_texel, 1.0) + vec3(0.0, 0.0, 1.0);
  vec3 u = unpack_tangent_normal(detail_texel, detail_strength) * vec3(-1.0, -1.0, 1.0);
  vec3 r = t * dot(t, u) / t.z - u;
  return (r + 1.0) * 0.5;
}

#endif
