#version 450
// A coloured mesh seen through the current view.
layout(set = 0, binding = 0) uniform View { mat4 clip_from_world; } view;
layout(location = 0) in vec3 position;
layout(location = 1) in vec3 color;
layout(location = 0) out vec3 vertex_color;

void cube_vertex() {
  vertex_color = color;
  gl_Position = view.clip_from_world * vec4(position, 1.0);
}
