#version 450
// ImGui vertices: positions in the display's logical pixels, mapped to clip space by
// clip = position · scale + translate (push constants).
layout(location = 0) in vec2 position;
layout(location = 1) in vec2 uv_in;
layout(location = 2) in vec4 color_in;
layout(push_constant) uniform Transform {
  vec2 scale;
  vec2 translate;
  uint srgb_target;
} transform;
layout(location = 0) out vec2 uv;
layout(location = 1) out vec4 color;

void gui_vertex() {
  uv = uv_in;
  color = color_in;
  gl_Position = vec4(position * transform.scale + transform.translate, 0.0, 1.0);
}
