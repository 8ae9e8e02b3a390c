#version 450
// Copies a texture onto the target through the full-screen triangle.
layout(location = 0) in vec2 uv;
layout(location = 0) out vec4 color;
layout(set = 0, binding = 0) uniform texture2D source;
layout(set = 0, binding = 1) uniform sampler source_sampler;

void blit_fragment() {
  color = texture(sampler2D(source, source_sampler), uv);
}
