#version 450
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_samplerless_texture_functions : require
// Writes each pixel's deferred lighting pass id into the pass-id depth as id / 255.
layout(location = 0) in vec2 uv;
layout(set = 0, binding = 0) uniform utexture2D pass_ids;

void copy_deferred_lighting_id_fragment() {
  gl_FragDepth = float(texelFetch(pass_ids, ivec2(gl_FragCoord.xy), 0).r) / 255.0;
}
