#version 450
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_samplerless_texture_functions : require
// The tonemapping pass of an HDR view: the main texture through the view's tonemapping
// and deband dither into the other main texture.
#include "mesh_view_bindings.glsl"
#include "pbr_lighting.glsl"

layout(location = 0) in vec2 uv;
layout(location = 0) out vec4 out_color;
layout(set = 1, binding = 0) uniform texture2D hdr_texture;
layout(set = 1, binding = 1) uniform sampler hdr_sampler;

void tonemapping_fragment() {
  vec4 c = texture(sampler2D(hdr_texture, hdr_sampler), uv);
  vec3 t = tonemap(c.rgb, view_settings.modes.y);
  if (view_settings.modes.z != 0u) t += deband_dither(gl_FragCoord.xy);
  out_color = vec4(t, c.a);
}
