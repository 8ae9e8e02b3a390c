#version 450
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_samplerless_texture_functions : require
// The mesh vertex stage of every world of a batch at once: instance h is world h, drawn
// with the world's mesh transform (group 5) and the world's camera (group 4), each read
// from slot h of the block the dynamic offset points at. The viewport spans the grid of
// tiles; the world's clip position is moved into tile h (column c = h mod columns, row
// r = h / columns, row 0 at the top, where +y points) and clipped to it: from the tile's
// own clip space x' = x · s_x + o_x · w, y' = y · s_y + o_y · w with s = 1 / (columns,
// rows), o_x = (2c + 1) / columns − 1, o_y = 1 − (2r + 1) / rows, and the tile's edges
// are the planes w ± x = 0, w ± y = 0. Lighting in
// the fragment stage uses the camera's own view (group 0): one camera position for all
// tiles. The normal is transformed without the inverse transpose.
#include "pbr/mesh_view_bindings.glsl"

layout(constant_id = 0) const bool VERTEX_COLORS = false;

// Slots of `slot_vec4s` vec4 each (the batch uniform stride / 16); a matrix fills the
// first four, column by column.
layout(std430, set = 4, binding = 0) readonly buffer BatchViewUniform {
  vec4 clip_from_world[];
} batch_view;
layout(std430, set = 5, binding = 0) readonly buffer BatchMeshUniform {
  vec4 world_from_local[];
} batch_mesh;
layout(push_constant) uniform BatchGrid {
  uint columns;
  uint rows;
  uint slot_vec4s;
} grid;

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

out gl_PerVertex {
  vec4 gl_Position;
  float gl_ClipDistance[4];
};

void batch_vertex() {
  const uint h = uint(gl_InstanceIndex);
  const uint slot = h * grid.slot_vec4s;
  const mat4 world_from_local = mat4(batch_mesh.world_from_local[slot], batch_mesh.world_from_local[slot + 1],
                                     batch_mesh.world_from_local[slot + 2], batch_mesh.world_from_local[slot + 3]);
  const mat4 clip_from_world = mat4(batch_view.clip_from_world[slot], batch_view.clip_from_world[slot + 1],
                                    batch_view.clip_from_world[slot + 2], batch_view.clip_from_world[slot + 3]);
  vec4 world = world_from_local * vec4(position, 1.0);
  world_position = world.xyz;
  world_normal = normalize(mat3(world_from_local) * normal);
  out_uv = uv;
  world_tangent = vec4(mat3(world_from_local) * tangent.xyz, tangent.w);
  vertex_color = VERTEX_COLORS ? color : vec4(1.0);
  const vec4 tile = clip_from_world * world;
  gl_ClipDistance[0] = tile.w + tile.x;
  gl_ClipDistance[1] = tile.w - tile.x;
  gl_ClipDistance[2] = tile.w + tile.y;
  gl_ClipDistance[3] = tile.w - tile.y;
  const vec2 scale = 1.0 / vec2(grid.columns, grid.rows);
  const vec2 offset = ((2.0 * vec2(h % grid.columns, h / grid.columns) + 1.0) * scale - 1.0) * vec2(1.0, -1.0);
  gl_Position = vec4(tile.xy * scale + offset * tile.w, tile.zw);
  clip_position_unjittered = tile;
  previous_clip_position = tile;
}
