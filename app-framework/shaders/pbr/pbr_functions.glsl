// The physically based shading functions shared by every lit shader.
#ifndef PBR_FUNCTIONS_GLSL
#define PBR_FUNCTIONS_GLSL

const float PI = 3.141592653589793;

// α = clamp(perceptual, 0.089, 1)²: below 0.089 the GGX lobe under-flows in half floats.
float perceptual_roughness_to_roughness(float perceptual_roughness) {
  float clamped = clamp(perceptual_roughness, 0.089, 1.0);
  return clamped * clamped;
}

// GGX normal distribution D(h) = α² / (π ((n·h)²(α² − 1) + 1)²).
float D_GGX(float roughness, float NoH) {
  float a2 = roughness * roughness;
  float f = (NoH * a2 - NoH) * NoH + 1.0;
  return a2 / (PI * f * f);
}

// Height-correlated Smith visibility V = G / (4 (n·l)(n·v)):
//   V = 0.5 / (n·l √((n·v)²(1 − α²) + α²) + n·v √((n·l)²(1 − α²) + α²)).
float V_SmithGGXCorrelated(float roughness, float NoV, float NoL) {
  float a2 = roughness * roughness;
  float lambda_v = NoL * sqrt((NoV - a2 * NoV) * NoV + a2);
  float lambda_l = NoV * sqrt((NoL - a2 * NoL) * NoL + a2);
  return 0.5 / (lambda_v + lambda_l);
}

// Schlick's Fresnel F = F0 + (f90 − F0)(1 − v·h)⁵ with f90 = saturate(50 · F0 · ⅓):
// a reflectance of 0 reflects nothing, even at grazing angles.
vec3 F_Schlick(vec3 f0, float VoH) {
  float f90 = clamp(dot(f0, vec3(50.0 * 0.33)), 0.0, 1.0);
  return f0 + (vec3(f90) - f0) * pow(1.0 - VoH, 5.0);
}

float Fd_Lambert() { return 1.0 / PI; }

// Specular reflectance at normal incidence: 0.16 · reflectance² for dielectrics, the base
// colour for metals.
vec3 specular_f0(vec3 base_color, float metallic, float reflectance) {
  return 0.16 * reflectance * reflectance * (1.0 - metallic) + base_color * metallic;
}

// Karis's analytic fit of the split-sum environment BRDF: the scale and bias of F0.
vec2 env_brdf_approx(float perceptual_roughness, float NoV) {
  const vec4 c0 = vec4(-1.0, -0.0275, -0.572, 0.022);
  const vec4 c1 = vec4(1.0, 0.0425, 1.04, -0.04);
  vec4 r = perceptual_roughness * c0 + c1;
  float a004 = min(r.x * r.x, exp2(-9.28 * NoV)) * r.x + r.y;
  return vec2(-1.04, 1.04) * a004 + r.zw;
}

// An orthonormal basis (t, b) around the unit vector n (Duff et al. 2017, branchless).
void orthonormal_basis(vec3 n, out vec3 t, out vec3 b) {
  float s = n.z >= 0.0 ? 1.0 : -1.0;
  float a = -1.0 / (s + n.z);
  float c = n.x * n.y * a;
  t = vec3(1.0 + s * n.x * n.x * a, s * c, -s * n.x);
  b = vec3(c, s + n.y * n.y * a, -n.y);
}

// The radical inverse of i in base 2 (van der Corput): its 32 bits reversed, times 2^−32.
float radical_inverse_vdc(uint i) { return float(bitfieldReverse(i)) * 2.3283064365386963e-10; }

// The i-th of n Hammersley points: (i/n, radical inverse of i in base 2).
vec2 hammersley_2d(uint i, uint n) { return vec2(float(i) / float(n), radical_inverse_vdc(i)); }

// A half vector drawn from the GGX distribution of normals visible from v (in the
// tangent frame, z along the normal), by Heitz 2018 "Sampling the GGX Distribution of
// Visible Normals" for the uniform random pair u.
vec3 sample_visible_ggx(vec3 v, float roughness, vec2 u) {
  vec3 vh = normalize(vec3(roughness * v.x, roughness * v.y, v.z));
  float len2 = vh.x * vh.x + vh.y * vh.y;
  vec3 t1 = len2 > 0.0 ? vec3(-vh.y, vh.x, 0.0) * inversesqrt(len2) : vec3(1.0, 0.0, 0.0);
  vec3 t2 = cross(vh, t1);
  float r = sqrt(u.x);
  float phi = 2.0 * PI * u.y;
  float p1 = r * cos(phi);
  float p2 = r * sin(phi);
  float s = 0.5 * (1.0 + vh.z);
  p2 = (1.0 - s) * sqrt(1.0 - p1 * p1) + s * p2;
  vec3 nh = p1 * t1 + p2 * t2 + sqrt(max(0.0, 1.0 - p1 * p1 - p2 * p2)) * vh;
  return normalize(vec3(roughness * nh.x, roughness * nh.y, max(0.0, nh.z)));
}

// Smith's masking of the view direction for GGX: G1(v) = 2 n·v / (n·v + √(α² + (1 − α²)(n·v)²)).
float G1_GGX(float roughness, float NoV) {
  float a2 = roughness * roughness;
  return 2.0 * NoV / (NoV + sqrt(a2 + (1.0 - a2) * NoV * NoV));
}

// The probability density of sample_visible_ggx's half vector turned into a reflected
// direction: D_v(h) / (4 v·h) with D_v(h) = G1(v) max(0, v·h) D(h) / (n·v).
float visible_ggx_reflection_pdf(float roughness, float NoV, float NoH, float VoH) {
  return G1_GGX(roughness, NoV) * max(VoH, 0.0) * D_GGX(roughness, NoH) / (4.0 * NoV * max(VoH, 1e-6));
}

// The same density from the tangent-frame view direction v (z along the normal), for a
// half vector on v's side (v·h > 0, as every sample of sample_visible_ggx is):
// G1(v) D(h) / (4 n·v). No normal is visible from below the surface, so a view with
// n·v ≤ 0 has density 0.
float visible_ggx_pdf(vec3 v, float NoH, float roughness) {
  if (v.z <= 0.0) return 0.0;
  return G1_GGX(roughness, v.z) * D_GGX(roughness, NoH) / (4.0 * v.z);
}

// v in the frame (t, b, n) of orthonormal_basis(n).
vec3 to_tangent_frame(vec3 v, vec3 n) {
  vec3 t, b;
  orthonormal_basis(n, t, b);
  return vec3(dot(v, t), dot(v, b), dot(v, n));
}

// A direction drawn from the GGX lobe of the unit normal n seen along the unit view
// direction v (both world space): sample_visible_ggx's half vector h in the frame of n,
// v reflected about it, l = 2 (v·h) h − v.
vec3 sample_visible_ggx_reflection(vec2 u, float roughness, vec3 n, vec3 v) {
  vec3 t, b;
  orthonormal_basis(n, t, b);
  vec3 m = sample_visible_ggx(vec3(dot(v, t), dot(v, b), dot(v, n)), roughness, u);
  vec3 h = m.x * t + m.y * b + m.z * n;
  return reflect(-v, h);
}

// One light's contribution seen along v: (diffuse · Fd + specular) · n·l, without the
// light's colour.
vec3 light_brdf(vec3 n, vec3 v, vec3 l, vec3 diffuse_color, vec3 f0, float roughness) {
  float NoL = clamp(dot(n, l), 0.0, 1.0);
  if (NoL <= 0.0) return vec3(0.0);
  vec3 h = normalize(l + v);
  float NoV = max(dot(n, v), 1e-4);
  float NoH = clamp(dot(n, h), 0.0, 1.0);
  float VoH = clamp(dot(v, h), 0.0, 1.0);
  vec3 specular = D_GGX(roughness, NoH) * V_SmithGGXCorrelated(roughness, NoV, NoL) * F_Schlick(f0, VoH);
  return (diffuse_color * Fd_Lambert() + specular) * NoL;
}

#endif
