#version 450
#extension GL_GOOGLE_include_directive : require
// Evaluates the PBR GLSL library at fixed inputs for the CPU to check.
#include "../../../shaders/pbr/gbuffer.glsl"
#include "../../../shaders/pbr/pbr_functions.glsl"

layout(local_size_x = 1) in;
layout(std430, set = 0, binding = 0) buffer Results {
  float values[32];
  uint words[2];
} results;

void pbr_library() {
  results.values[0] = perceptual_roughness_to_roughness(0.05);
  results.values[1] = perceptual_roughness_to_roughness(0.5);
  results.values[2] = D_GGX(0.25, 1.0);
  results.values[3] = V_SmithGGXCorrelated(0.25, 0.5, 0.7);
  vec2 h = hammersley_2d(3u, 8u);
  results.values[4] = h.x;
  results.values[5] = h.y;
  vec3 t, b;
  orthonormal_basis(normalize(vec3(1.0, 2.0, 3.0)), t, b);
  results.values[6] = t.x; results.values[7] = t.y; results.values[8] = t.z;
  results.values[9] = b.x; results.values[10] = b.y; results.values[11] = b.z;
  vec3 m = sample_visible_ggx(normalize(vec3(0.3, 0.2, 0.9)), 0.25, vec2(0.3, 0.7));
  results.values[12] = m.x; results.values[13] = m.y; results.values[14] = m.z;
  vec3 f = F_Schlick(vec3(0.04), 0.5);
  results.values[15] = f.x;
  vec2 e = env_brdf_approx(0.5, 0.5);
  results.values[16] = e.x;
  results.values[17] = e.y;
  results.values[18] = visible_ggx_pdf(normalize(vec3(0.3, 0.2, 0.9)), 0.95, 0.25);
  results.values[19] = visible_ggx_pdf(vec3(0.6, 0.0, -0.8), 0.95, 0.25);
  vec3 l = sample_visible_ggx_reflection(vec2(0.3, 0.7), 0.25, normalize(vec3(1.0, 2.0, 3.0)), normalize(vec3(0.2, 1.0, 1.0)));
  results.values[20] = l.x; results.values[21] = l.y; results.values[22] = l.z;
  vec3 mirror = sample_visible_ggx_reflection(vec2(0.3, 0.7), 0.0079, vec3(0.0, 1.0, 0.0), normalize(vec3(0.2, 1.0, 1.0)));
  results.values[23] = mirror.x; results.values[24] = mirror.y; results.values[25] = mirror.z;
  results.words[0] = pack_24bit_normal(normalize(vec3(0.3, -0.5, -0.8)));
  results.words[1] = pack_rgb9e5(vec3(0.25, 0.5, 3.0));
}
