#version 450
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_samplerless_texture_functions : require
// The mesh vertex stage of one world of a batch: the world's mesh transform (group 5)
// and the world's camera (group 4), each chosen by its dynamic offset. Lighting in the
// fragment stage uses the camera's own view (group 0): one camera position for all
// tiles. The normal is transformed without the inverse transpose.
#include "pbr/mesh_view_bindings.glsl"

layout(constant_id = 0) const bool VERTEX_COLORS = false;

layout(std140, set = 4, binding = 0) uniform BatchViewUniform {
  mat4 clip_from_world;
} batch_view;
layout(std140, set = 5, binding = 0) uniform BatchMeshUniform {
  mat4 world_from_local;
} batch_mesh;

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

void batch_vertex() {
  vec4 world = batch_mesh.world_from_local * vec4(position, 1.0);
  world_position = world.xyz;
  world_normal = normalize(mat3(batch_mesh.world_from_local) * normal);
  out_uv = uv;
  world_tangent = vec4(mat3(batch_mesh.world_from_local) * tangent.xyz, tangent.w);
  vertex_color = VERTEX_COLORS ? color : vec4(1.0);
  gl_Position = batch_view.clip_from_world * world;
  clip_position_unjittered = gl_Position;
  previous_clip_position = gl_Position;
}
