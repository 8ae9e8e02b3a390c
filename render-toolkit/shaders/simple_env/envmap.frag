#version 450
// Both cube maps of the simple environment hold the configured colour everywhere: the raw
// linear colour, without a factor π, so that the lighting equals a uniform environment of it.

layout(std140, set = 0, binding = 0) uniform SimpleEnvConfig {
  vec4 color;
} config;

layout(location = 0) out vec4 out_color;

void env_diffuse() { out_color = config.color; }

void env_specular() { out_color = config.color; }
