#version 450
#extension GL_GOOGLE_include_directive : require
// Evaluates the PBR GLSL library at fixed inputs for the CPU to check.
#include "../../../shaders/pbr/gbuffer.glsl"
#include "../../../shaders/pbr/pbr_functions.glsl"

layout(local_size_x = 1) in;
layout(std430, set = 0, binding = 0) buffer Results {
  float values[24];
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
  results.words[0] = pack_24bit_normal(normalize(vec3(0.3, -0.5, -0.8)));
  results.words[1] = pack_rgb9e5(vec3(0.25, 0.5, 3.0));
}
