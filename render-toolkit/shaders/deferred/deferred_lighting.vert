#version 450
#extension GL_GOOGLE_include_directive : require
// The full-screen triangle at depth depth_id / 255: the Equal test against the pass-id
// depth keeps the pixels whose material carries that deferred lighting pass id.
layout(std140, set = 2, binding = 0) uniform PbrDeferredLightingDepthId { uint depth_id; } pass_id;
layout(location = 0) out vec2 uv;

void vertex() {
  uv = vec2(float(gl_VertexIndex >> 1), float(gl_VertexIndex & 1)) * 2.0;
  gl_Position = vec4(uv * vec2(2.0, -2.0) + vec2(-1.0, 1.0), float(pass_id.depth_id) / 255.0, 1.0);
}
