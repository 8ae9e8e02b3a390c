#version 450
// The depth of a shadow caster in one light view: the mesh group's transform at group 0,
// the light view's clip_from_world as a push constant.
layout(std140, set = 0, binding = 0) uniform MeshInstance {
  mat4 world_from_local;
  mat4 previous_world_from_local;
  mat4 local_from_world_transpose;
  uvec4 flags;
} mesh;

layout(push_constant) uniform LightView {
  mat4 clip_from_world;
} light_view;

layout(location = 0) in vec3 position;

void shadow_vertex() {
  gl_Position = light_view.clip_from_world * (mesh.world_from_local * vec4(position, 1.0));
}
