#version 450
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_samplerless_texture_functions : require
// Deferred lighting of one pass id: each pixel's surface from the g-buffer and its
// position from the prepass depth, lit by the framework's lighting library (fog,
// environment, tonemapping and dither from the view settings, the shadow filter from
// specialisation constants).
//   SCREEN_SPACE_GLOBAL_ILLUMINATION  the SSGI colour G and the ambient visibility occlude
//       ambient and environment light (G.a, 1 − reflection coverage, the specular part);
//       G × intensity is added, and the lit radiance + G goes to the second target, which
//       the next frame's SSGI reprojects
//   SCREEN_SPACE_AMBIENT_OCCLUSION    (without SSGI) the AO visibility occludes them
#include "pbr/gbuffer.glsl"
#include "pbr/pbr_lighting.glsl"
#include "../ssao/ssao_utils.glsl"

layout(location = 0) in vec2 uv;
layout(location = 0) out vec4 out_color;

layout(set = 2, binding = 1) uniform utexture2D gbuffer;
layout(set = 2, binding = 2) uniform texture2D prepass_depth;

#if defined(SCREEN_SPACE_GLOBAL_ILLUMINATION)
layout(location = 1) out vec4 out_radiance;
layout(set = 3, binding = 0) uniform texture2D radiance_tex;
layout(set = 3, binding = 1) uniform texture2D ao_tex;
layout(std140, set = 3, binding = 2) uniform SsgiSettings {
  uint resolution_scale;
  uint num_ray;
  uint num_step;
  float thickness;
  float intensity;
  uint gi_denoise_offset;
  uint r_num_step;
  uint r_denoise_offset;
  vec4 target_size;
  vec4 viewport_size;
} ssgiSettings;
#elif defined(SCREEN_SPACE_AMBIENT_OCCLUSION)
layout(set = 3, binding = 0) uniform texture2D ssao_texture;
#endif

// Specular occlusion from the visibility a (Lagarde and de Rousiers 2014, "Moving Frostbite
// to PBR"): saturate((n·v + a)^(2^(−16 α − 1)) − 1 + a).
float specular_occlusion(float NoV, float visibility, float roughness) {
  return clamp(pow(NoV + visibility, exp2(-16.0 * roughness - 1.0)) - 1.0 + visibility, 0.0, 1.0);
}

void fragment() {
  ivec2 pixel = ivec2(gl_FragCoord.xy);
  GBufferSample g = unpack_gbuffer(texelFetch(gbuffer, pixel, 0));
  float depth = texelFetch(prepass_depth, pixel, 0).r;
  vec2 ndc = vec2(uv.x * 2.0 - 1.0, 1.0 - uv.y * 2.0);
  vec4 world = view.world_from_clip * vec4(ndc, depth, 1.0);
  vec3 world_position = world.xyz / world.w;
#if defined(SCREEN_SPACE_GLOBAL_ILLUMINATION)
  vec4 gi = texelFetch(radiance_tex, pixel, 0);
#endif
  vec4 color;
  if ((g.flags & GBUFFER_FLAG_UNLIT) != 0u) {
    color = vec4(g.base_color, 1.0);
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
#if defined(SCREEN_SPACE_GLOBAL_ILLUMINATION) || defined(SCREEN_SPACE_AMBIENT_OCCLUSION)
    float NoV = max(dot(s.world_normal, s.view_direction), 0.0001);
    float roughness = perceptual_roughness_to_roughness(s.perceptual_roughness);
#endif
#if defined(SCREEN_SPACE_GLOBAL_ILLUMINATION)
    // Metals ignore the SSGI visibility; where a reflection was found (G.a near 0) the
    // environment's specular gives way to the reflection arriving through G.
    float a = s.metallic > 0.0 ? 1.0 : texelFetch(ao_tex, pixel, 0).r;
    float o = ssgiSettings.intensity > 0.0 ? gi.a : 1.0;
    s.occlusion = min(s.occlusion, ssao_multibounce(a, s.base_color));
    s.specular_occlusion = specular_occlusion(NoV, a * o, roughness);
#elif defined(SCREEN_SPACE_AMBIENT_OCCLUSION)
    float a = texelFetch(ssao_texture, pixel, 0).r;
    s.occlusion = min(s.occlusion, ssao_multibounce(a, s.base_color));
    s.specular_occlusion = specular_occlusion(NoV, a, roughness);
#endif
    color = vec4(pbr_lighting(s), 1.0);
  }
#if defined(SCREEN_SPACE_GLOBAL_ILLUMINATION)
  out_radiance = color + gi;
  if (ssgiSettings.intensity > 0.0) color += gi * ssgiSettings.intensity;
#endif
  if ((g.flags & GBUFFER_FLAG_FOG_ENABLED) != 0u) color.rgb = apply_fog(color.rgb, world_position);
  out_color = post_lighting(color, gl_FragCoord.xy);
}
