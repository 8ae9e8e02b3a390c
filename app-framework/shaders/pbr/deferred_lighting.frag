#version 450
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_samplerless_texture_functions : require
// Deferred lighting: each pixel's surface from the g-buffer and its position from the
// prepass depth, lit like the forward shader. The triangle sits at the pass id's depth
// and passes the Equal test only where the prepass wrote that id.
#include "gbuffer.glsl"
#include "pbr_lighting.glsl"

layout(location = 0) in vec2 uv;
layout(location = 0) out vec4 out_color;

layout(set = 2, binding = 0) uniform utexture2D gbuffer;
layout(set = 2, binding = 1) uniform texture2D prepass_depth;

void deferred_lighting_fragment() {
  ivec2 pixel = ivec2(gl_FragCoord.xy);
  GBufferSample g = unpack_gbuffer(texelFetch(gbuffer, pixel, 0));
  float depth = texelFetch(prepass_depth, pixel, 0).r;
  vec2 ndc = vec2(uv.x * 2.0 - 1.0, 1.0 - uv.y * 2.0);
  vec4 world = view.world_from_clip * vec4(ndc, depth, 1.0);
  vec3 world_position = world.xyz / world.w;
  vec3 color;
  if ((g.flags & GBUFFER_FLAG_UNLIT) != 0u) {
    color = g.base_color;
  } else {
    PbrInput s;
    s.base_color = g.base_color;
    s.alpha = 1.0;
    s.emissive = g.emissive;
    s.perceptual_roughness = g.perceptual_roughness;
    s.metallic = g.metallic;
    s.reflectance = g.reflectance;
    s.occlusion = vec3(g.occlusion);
    s.specular_occlusion = g.occlusion;
    s.world_position = world_position;
    s.world_normal = g.normal;
    s.view_direction = normalize(view.world_position.xyz - world_position);
    s.receives_shadows = (g.flags & GBUFFER_FLAG_NO_SHADOWS) == 0u;
    color = pbr_lighting(s);
  }
  if ((g.flags & GBUFFER_FLAG_FOG_ENABLED) != 0u) color = apply_fog(color, world_position);
  out_color = post_lighting(vec4(color, 1.0), gl_FragCoord.xy);
}
