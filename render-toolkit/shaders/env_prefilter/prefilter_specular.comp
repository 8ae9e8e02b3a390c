#version 450
#extension GL_GOOGLE_include_directive : require
// One face of one mip of the specular map: GGX importance sampling around N = V = the
// texel's direction, α = clamp(roughness, 0.089, 1)². Each of 256 half vectors H gives
// L = reflect(−N, H), read from the intermediate's mip
//   lod = max(½ log2(Ω_s / Ω_p), mip),  Ω_s = 1 / (256 pdf + 0.01),  Ω_p = 4π / (6 · size²),
// with pdf = D / 4 and D = [α / (1 − (N·H)² + (N·H·α)²)]² / π, weighted by N·L · G, the
// Smith term with N·V = 1: G = N·L / (N·L (1 − k) + k), k = α / 2. Below α = 0.01 the map
// copies the source in N (the mirror case).
#include "env_prefilter_utils.glsl"

layout(local_size_x = 8, local_size_y = 8) in;
layout(set = 0, binding = 0) uniform textureCube source;
layout(set = 0, binding = 1) uniform sampler source_sampler;
layout(std140, set = 0, binding = 2) uniform Specular { SpecularUniforms params; };
layout(set = 0, binding = 3, rgba16f) uniform writeonly image2D target;

const uint SAMPLES = 256u;

vec3 sample_source(vec3 direction, float lod) {
  return textureLod(samplerCube(source, source_sampler), direction, lod).rgb;
}

void prefilter_specular_compute() {
  uvec2 texel = gl_GlobalInvocationID.xy;
  if (texel.x >= params.face_size || texel.y >= params.face_size) return;
  vec3 n = face_direction(params.face_index, (vec2(texel) + 0.5) / float(params.face_size));
  float a = clamp(params.roughness, 0.089, 1.0);
  float alpha = a * a;
  if (alpha < 0.01) {
    imageStore(target, ivec2(texel), vec4(sample_source(n, 0.0), 1.0));
    return;
  }
  mat3 frame = tangent_frame(n);
  float texel_solid_angle = 4.0 * PI / (6.0 * float(params.src_face_size) * float(params.src_face_size));
  float k = alpha / 2.0;
  vec3 color = vec3(0.0);
  float weight = 0.0;
  for (uint i = 0u; i < SAMPLES; ++i) {
    vec2 xi = hammersley(i, SAMPLES);
    float phi = 2.0 * PI * xi.x;
    float cos2_theta = (1.0 - xi.y) / (1.0 + (alpha * alpha - 1.0) * xi.y);
    float cos_theta = sqrt(cos2_theta);
    float sin_theta = sqrt(1.0 - cos2_theta);
    vec3 h = frame * normalize(vec3(sin_theta * cos(phi), sin_theta * sin(phi), cos_theta));
    vec3 l = reflect(-n, h);
    float nol = dot(n, l);
    if (nol <= 0.0) continue;
    float noh = dot(n, h);
    float d = alpha / (1.0 - noh * noh + noh * noh * alpha * alpha);
    d = d * d / PI;
    float sample_solid_angle = 1.0 / (float(SAMPLES) * d / 4.0 + 0.01);
    float lod = max(0.5 * log2(sample_solid_angle / texel_solid_angle), float(params.mip_level));
    float g = nol / (nol * (1.0 - k) + k);
    color += sample_source(l, lod) * nol * g;
    weight += nol * g;
  }
  imageStore(target, ivec2(texel), vec4(weight > 0.0 ? color / weight : vec3(0.0), 1.0));
}
