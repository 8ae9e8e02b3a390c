#version 450
#extension GL_GOOGLE_include_directive : require
// The diffuse irradiance map, one face per dispatch: 256 cosine-weighted Hammersley
// directions around the texel's normal read from mip 4 (16²) of the intermediate cube,
// averaged (the cosine, 1 / pdf and 1 / π cancel).
#include "env_prefilter_utils.glsl"

layout(local_size_x = 8, local_size_y = 8) in;
layout(set = 0, binding = 0) uniform textureCube source;
layout(set = 0, binding = 1) uniform sampler source_sampler;
layout(std140, set = 0, binding = 2) uniform Specular { SpecularUniforms params; };
layout(set = 0, binding = 3, rgba16f) uniform writeonly image2D target;

const uint SAMPLES = 256u;

void prefilter_diffuse_compute() {
  uvec2 texel = gl_GlobalInvocationID.xy;
  if (texel.x >= params.face_size || texel.y >= params.face_size) return;
  vec3 n = face_direction(params.face_index, (vec2(texel) + 0.5) / float(params.face_size));
  mat3 frame = tangent_frame(n);
  vec3 sum = vec3(0.0);
  for (uint i = 0u; i < SAMPLES; ++i) {
    vec2 xi = hammersley(i, SAMPLES);
    float phi = 2.0 * PI * xi.x;
    float cos_theta = sqrt(1.0 - xi.y);
    float sin_theta = sqrt(1.0 - cos_theta * cos_theta);
    vec3 l = frame * normalize(vec3(sin_theta * cos(phi), sin_theta * sin(phi), cos_theta));
    sum += textureLod(samplerCube(source, source_sampler), l, 4.0).rgb;
  }
  imageStore(target, ivec2(texel), vec4(sum / float(SAMPLES), 1.0));
}
