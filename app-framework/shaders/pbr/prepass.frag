#version 450
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_samplerless_texture_functions : require
// The prepass: depth always; with NORMAL_PREPASS the world normal (n · 0.5 + 0.5,
// perceptual roughness in alpha), with MOTION_VECTOR_PREPASS the screen motion
// (UV now − UV last frame), with DEFERRED_PREPASS the g-buffer and the pass id. Outputs
// take consecutive locations in that order.
#include "gbuffer.glsl"
#include "mesh_view_bindings.glsl"
#include "standard_material.glsl"

layout(location = 0) in vec3 world_position;
layout(location = 1) in vec3 world_normal;
layout(location = 2) in vec2 uv;
layout(location = 3) in vec4 world_tangent;
layout(location = 4) in vec4 vertex_color;
layout(location = 5) in vec4 clip_position_unjittered;
layout(location = 6) in vec4 previous_clip_position;

#define NORMAL_LOCATION 0
#ifdef NORMAL_PREPASS
layout(location = NORMAL_LOCATION) out vec4 out_normal;
#define MOTION_LOCATION (NORMAL_LOCATION + 1)
#else
#define MOTION_LOCATION NORMAL_LOCATION
#endif
#ifdef MOTION_VECTOR_PREPASS
layout(location = MOTION_LOCATION) out vec2 out_motion;
#define DEFERRED_LOCATION (MOTION_LOCATION + 1)
#else
#define DEFERRED_LOCATION MOTION_LOCATION
#endif
#ifdef DEFERRED_PREPASS
layout(location = DEFERRED_LOCATION) out uvec4 out_gbuffer;
layout(location = DEFERRED_LOCATION + 1) out uint out_pass_id;
#endif

void prepass_fragment() {
  vec2 muv = material_uv(uv);
  vec4 base = material_base_color(muv, vertex_color);
  if (material_discards(base.a)) discard;
  vec3 n = material_normal(world_normal, world_tangent, muv, gl_FrontFacing);
  vec2 rm = material_roughness_metallic(muv);
#ifdef NORMAL_PREPASS
  out_normal = vec4(n * 0.5 + 0.5, rm.x);
#endif
#ifdef MOTION_VECTOR_PREPASS
  vec2 now = clip_position_unjittered.xy / clip_position_unjittered.w;
  vec2 before = previous_clip_position.xy / previous_clip_position.w;
  out_motion = (now - before) * vec2(0.5, -0.5);
#endif
#ifdef DEFERRED_PREPASS
  uint flags = (material_has(MATERIAL_FLAG_UNLIT) ? GBUFFER_FLAG_UNLIT : 0u) |
               (material_has(MATERIAL_FLAG_FOG_ENABLED) ? GBUFFER_FLAG_FOG_ENABLED : 0u) |
               (mesh.flags.y == 0u ? GBUFFER_FLAG_NO_SHADOWS : 0u);
  out_gbuffer = pack_gbuffer(base.rgb, rm.x, material_emissive(muv), material.surface.z, rm.y, 1.0, flags, n);
  out_pass_id = mesh.flags.x;
#endif
}
