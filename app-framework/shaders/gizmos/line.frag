#version 450
// A gizmo line's colour (linear RGBA, blended over the view).
layout(location = 0) in vec4 vertex_color;
layout(location = 0) out vec4 color;

void line_fragment() { color = vertex_color; }
