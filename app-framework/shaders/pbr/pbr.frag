#version 450
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_samplerless_texture_functions : require
// Forward shading of the standard material: blended materials, and opaque ones in views
// without the deferred prepass. With ORDER_INDEPENDENT_TRANSPARENCY, a blended material's
// fragments go to the view's fragment lists (set 4) instead of the target.
#include "pbr_lighting.glsl"
#include "standard_material.glsl"
#ifdef ORDER_INDEPENDENT_TRANSPARENCY
#define OIT_SET 4
#include "oit_fragments.glsl"
// Occluded fragments must not reach the lists: depth-test before the shader runs.
layout(early_fragment_tests) in;
#endif

layout(location = 0) in vec3 world_position;
layout(location = 1) in vec3 world_normal;
layout(location = 2) in vec2 uv;
layout(location = 3) in vec4 world_tangent;
layout(location = 4) in vec4 vertex_color;
layout(location = 5) in vec4 clip_position_unjittered;
layout(location = 6) in vec4 previous_clip_position;

#ifndef ORDER_INDEPENDENT_TRANSPARENCY
layout(location = 0) out vec4 out_color;
#endif

void pbr_fragment() {
  vec2 muv = material_uv(uv);
  vec4 base = material_base_color(muv, vertex_color);
  if (material_discards(base.a)) discard;
  vec4 color;
  if (material_has(MATERIAL_FLAG_UNLIT)) {
    color = base;
  } else {
    PbrInput s;
    s.base_color = base.rgb;
    s.alpha = base.a;
    s.emissive = material_emissive(muv);
    vec2 rm = material_roughness_metallic(muv);
    s.perceptual_roughness = rm.x;
    s.metallic = rm.y;
    s.reflectance = material.surface.z;
    s.occlusion = vec3(1.0);
    s.specular_occlusion = 1.0;
    s.world_position = world_position;
    s.world_normal = material_normal(world_normal, world_tangent, muv, gl_FrontFacing);
    s.view_direction = normalize(view.world_position.xyz - world_position);
    s.receives_shadows = mesh.flags.y != 0u;
    color = vec4(pbr_lighting(s), base.a);
  }
  if (material_has(MATERIAL_FLAG_FOG_ENABLED)) color.rgb = apply_fog(color.rgb, world_position);
  // Premultiplied, additive and multiply blending take colours premultiplied by alpha.
  uint mode = material_alpha_mode();
  if (mode == ALPHA_MODE_PREMULTIPLIED || mode == ALPHA_MODE_ADDITIVE || mode == ALPHA_MODE_MULTIPLY) color.rgb *= color.a;
  float coverage = color.a;
  if (mode == ALPHA_MODE_ADDITIVE) color.a = 0.0;
  if (mode == ALPHA_MODE_OPAQUE || mode == ALPHA_MODE_MASK) color.a = 1.0;
#ifdef ORDER_INDEPENDENT_TRANSPARENCY
  // The lists hold premultiplied colour: Blend's (the others' already are) after lighting.
  color = post_lighting(color, gl_FragCoord.xy);
  if (mode == ALPHA_MODE_BLEND) color.rgb *= color.a;
  oit_store(color, coverage, gl_FragCoord.xy, gl_FragCoord.z);
#else
  out_color = post_lighting(color, gl_FragCoord.xy);
#endif
}
