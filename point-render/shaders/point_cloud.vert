#version 450
#extension GL_GOOGLE_include_directive : require
// A point of the cloud (the instance) as the quad's corner (the vertex) of a sprite
// `size` × `size` pixels around its projected centre, whatever its distance:
//   clip = centre + corner.xy · size / 2 · (2 / viewport) · centre.w
#include "pbr/mesh_view_bindings.glsl"

struct PointCloudPoint {
  vec4 position_size;  // xyz in the cloud's frame, w: sprite edge in pixels
  vec4 color;
};
layout(std430, set = 3, binding = 0) readonly buffer Points {
  PointCloudPoint points[];
};
layout(std140, set = 3, binding = 1) uniform PointCloudTransform {
  mat4 world_from_local;
} cloud;

layout(location = 0) in vec3 corner;
layout(location = 0) out vec2 sprite;
layout(location = 1) out vec4 point_color;

void vertex() {
  PointCloudPoint point = points[gl_InstanceIndex];
  vec4 world = cloud.world_from_local * vec4(point.position_size.xyz, 1.0);
  vec4 centre = view.clip_from_world * world;
  vec2 viewport = max(view.viewport.zw, vec2(1.0));
  vec2 offset = corner.xy * (point.position_size.w * 0.5) * (2.0 / viewport) * centre.w;
  gl_Position = centre + vec4(offset, 0.0, 0.0);
  sprite = corner.xy;
  point_color = point.color;
}
