#version 450
// The depth view: the view's prepass depth (reversed: 1 at the near plane) times
// `color_scale`, as opaque grey.
layout(location = 0) in vec2 uv;
layout(location = 0) out vec4 color;

layout(set = 0, binding = 0) uniform texture2D depth_prepass_texture;
layout(set = 0, binding = 1) uniform sampler texture_sampler;
layout(set = 0, binding = 2) uniform DepthRenderSettings {
  float color_scale;
  float _padding_1;
  float _padding_2;
  float _padding_3;
} settings;

void fragment() {
  float d = texture(sampler2D(depth_prepass_texture, texture_sampler), uv).r * settings.color_scale;
  color = vec4(d, d, d, 1.0);
}
