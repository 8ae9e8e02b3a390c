#version 450
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_samplerless_texture_functions : require
// The standard mesh vertex stage. Attributes a mesh lacks come from a zero buffer; the
// constants say which the mesh has (a missing colour is white).
#include "mesh_view_bindings.glsl"

layout(constant_id = 0) const bool VERTEX_COLORS = false;

layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
layout(location = 2) in vec2 uv;
layout(location = 3) in vec4 tangent;
layout(location = 4) in vec4 color;

layout(location = 0) out vec3 world_position;
layout(location = 1) out vec3 world_normal;
layout(location = 2) out vec2 out_uv;
layout(location = 3) out vec4 world_tangent;
layout(location = 4) out vec4 vertex_color;
layout(location = 5) out vec4 clip_position_unjittered;
layout(location = 6) out vec4 previous_clip_position;
// The prepass and the main pass draw the same mesh with different pipelines: their
// depths must agree exactly for the main pass's GreaterEqual test.
invariant gl_Position;

void mesh_vertex() {
  vec4 world = mesh.world_from_local * vec4(position, 1.0);
  world_position = world.xyz;
  world_normal = mat3(mesh.local_from_world_transpose) * normal;
  out_uv = uv;
  world_tangent = vec4(mat3(mesh.world_from_local) * tangent.xyz, tangent.w);
  vertex_color = VERTEX_COLORS ? color : vec4(1.0);
  clip_position_unjittered = view.unjittered_clip_from_world * world;
  previous_clip_position = previous_view.clip_from_world * (mesh.previous_world_from_local * vec4(position, 1.0));
  gl_Position = view.clip_from_world * world;
}
