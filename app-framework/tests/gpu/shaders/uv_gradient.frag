#version 450
// The full-screen triangle's UV as red and green.
layout(location = 0) in vec2 uv;
layout(location = 0) out vec4 color;

void uv_gradient() { color = vec4(uv, 0.0, 1.0); }
