#version 450
// A post-process: the source's colour inverted.
layout(location = 0) in vec2 uv;
layout(location = 0) out vec4 color;
layout(set = 0, binding = 0) uniform texture2D source;
layout(set = 0, binding = 1) uniform sampler source_sampler;

void invert() {
  vec4 c = texture(sampler2D(source, source_sampler), uv);
  color = vec4(1.0 - c.rgb, c.a);
}
