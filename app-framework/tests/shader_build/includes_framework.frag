#version 450
#extension GL_GOOGLE_include_directive : require
// Compiles: it names its own entry point and includes the framework's view bindings.
#include "pbr/mesh_view_bindings.glsl"
layout(location = 0) out vec4 out_color;
void fragment() { out_color = view.viewport; }
