#version 450
// ImGui's vertex colours are sRGB-encoded; an sRGB target wants linear values, which
// it encodes again on write: linear = ((s + 0.055) / 1.055)^2.4, or s / 12.92 below 0.04045.
layout(location = 0) in vec2 uv;
layout(location = 1) in vec4 color_in;
layout(push_constant) uniform Transform {
  vec2 scale;
  vec2 translate;
  uint srgb_target;
} transform;
layout(set = 0, binding = 0) uniform texture2D source;
layout(set = 0, binding = 1) uniform sampler source_sampler;
layout(location = 0) out vec4 color;

vec3 to_linear(vec3 s) {
  return mix(s / 12.92, pow((s + 0.055) / 1.055, vec3(2.4)), greaterThan(s, vec3(0.04045)));
}

void gui_fragment() {
  vec4 c = color_in;
  if (transform.srgb_target != 0u) c.rgb = to_linear(c.rgb);
  color = c * texture(sampler2D(source, source_sampler), uv);
}
