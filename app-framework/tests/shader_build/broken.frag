#version 450
// Does not compile: an undeclared name.
layout(location = 0) out vec4 out_color;
void fragment() { out_color = undeclared_color; }
