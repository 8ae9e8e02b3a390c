#version 450
#extension GL_GOOGLE_include_directive : require
// blend_detail_normal on rows of (base texel, detail texel with the strength in w).
#include "../../../shaders/shader/detail_normal.glsl"

layout(local_size_x = 64) in;
layout(push_constant) uniform Count { uint count; };
layout(std430, set = 0, binding = 0) readonly buffer Inputs { vec4 inputs[]; };
layout(std430, set = 0, binding = 1) writeonly buffer Outputs { vec4 outputs[]; };

void detail_blend() {
  uint i = gl_GlobalInvocationID.x;
  if (i >= count) return;
  vec4 detail = inputs[2u * i + 1u];
  outputs[i] = vec4(blend_detail_normal(inputs[2u * i].xyz, detail.xyz, detail.w), 0.0);
}
