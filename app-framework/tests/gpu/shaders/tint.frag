#version 450
// A test material: one colour from its own uniform block at group 3.
layout(std140, set = 3, binding = 0) uniform Tint { vec4 color; } tint;
layout(location = 0) out vec4 out_color;

void tint_fragment() {
  out_color = tint.color;
}
