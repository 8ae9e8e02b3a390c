#version 450
#extension GL_GOOGLE_include_directive : require
// One face of mip m of the intermediate cube from mip m − 1: the centre sample plus eight
// around it at 0.375 each, (c + 0.375 Σ) / 4, spread s = (10 − m) / 2 / face_size along the
// tangent frame.
#include "env_prefilter_utils.glsl"

layout(set = 0, binding = 0) uniform textureCube source;
layout(set = 0, binding = 1) uniform sampler source_sampler;
layout(std140, set = 0, binding = 2) uniform Face { FaceUniforms face; };

layout(location = 0) in vec2 uv;
layout(location = 0) out vec4 out_color;

const vec2 offsets[8] = vec2[](vec2(-0.707, -0.707), vec2(0.707, -0.707), vec2(-0.707, 0.707), vec2(0.707, 0.707),
                               vec2(0.0, -1.0), vec2(-1.0, 0.0), vec2(1.0, 0.0), vec2(0.0, 1.0));

vec4 sample_source(vec3 direction) { return textureLod(samplerCube(source, source_sampler), direction, 0.0); }

void downsample_cubemap() {
  float mip = float(face.src_width);
  float s = (10.0 - mip) * 0.5 / float(face.face_size);
  vec3 d = face_direction(face.face_index, uv);
  mat3 frame = tangent_frame(d);
  vec4 around = vec4(0.0);
  for (int k = 0; k < 8; ++k) around += sample_source(d + frame[0] * (offsets[k].x * s) + frame[1] * (offsets[k].y * s));
  out_color = (sample_source(d) + 0.375 * around) * 0.25;
}
