#version 450
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_samplerless_texture_functions : require
// The skybox: the cube seen along each pixel's view ray, where nothing was drawn
// (reversed depth 0), times its brightness and the view's exposure.
#include "pbr_lighting.glsl"

layout(location = 0) in vec2 uv;
layout(location = 0) out vec4 out_color;
layout(set = 1, binding = 0) uniform textureCube skybox;
layout(set = 1, binding = 1) uniform sampler skybox_sampler;
layout(std140, set = 1, binding = 2) uniform Skybox {
  mat4 cube_from_world;
  vec4 brightness;
} settings;

void skybox_fragment() {
  vec2 ndc = vec2(uv.x * 2.0 - 1.0, 1.0 - uv.y * 2.0);
  vec4 far_point = view.world_from_clip * vec4(ndc, 1e-7, 1.0);
  vec3 ray = far_point.xyz / far_point.w - view.world_position.xyz;
  vec3 direction = (settings.cube_from_world * vec4(normalize(ray), 0.0)).xyz;
  vec3 c = texture(samplerCube(skybox, skybox_sampler), direction).rgb * settings.brightness.x *
           view_settings.exposure.x;
  out_color = post_lighting(vec4(c, 1.0), gl_FragCoord.xy);
}
