#version 450
// One triangle that covers the screen: vertices 0, 1, 2 at clip (−1, 1), (3, 1), (−1, −3),
// with UV (0, 0) at the top-left corner and (1, 1) at the bottom-right. Draw 3 vertices.
layout(location = 0) out vec2 uv;

void fullscreen_vertex_shader() {
  uv = vec2(float((gl_VertexIndex << 1) & 2), float(gl_VertexIndex & 2));
  gl_Position = vec4(uv * vec2(2.0, -2.0) + vec2(-1.0, 1.0), 0.0, 1.0);
}
