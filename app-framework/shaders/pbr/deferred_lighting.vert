#version 450
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_samplerless_texture_functions : require
// The full-screen triangle at depth pass_id / 255, the depth the pass-id copy wrote.
layout(push_constant) uniform PassId { uint id; } pass;
layout(location = 0) out vec2 uv;

void deferred_lighting_vertex() {
  uv = vec2(float((gl_VertexIndex << 1) & 2), float(gl_VertexIndex & 2));
  gl_Position = vec4(uv * vec2(2.0, -2.0) + vec2(-1.0, 1.0), float(pass.id) / 255.0, 1.0);
}
