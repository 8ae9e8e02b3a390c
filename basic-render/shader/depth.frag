#version 450
#extension GL_GOOGLE_include_directive : require
// The override depth as linear depth: the distance along the view axis of the surface
// each texel shows, |z_view| with z_view = (view_from_clip · (0, 0, depth, 1)).z / w.
// Not clamped: with reversed infinite perspective a cleared texel (0) gives +inf.
#include "pbr/mesh_view_bindings.glsl"

layout(set = 1, binding = 0) uniform texture2D override_depth;
layout(set = 1, binding = 1) uniform sampler override_sampler;

layout(location = 0) in vec2 uv;
layout(location = 0) out float linear_depth;

void fragment() {
  float depth = texture(sampler2D(override_depth, override_sampler), uv).r;
  vec4 view_position = view.view_from_clip * vec4(0.0, 0.0, depth, 1.0);
  linear_depth = abs(view_position.z / view_position.w);
}
