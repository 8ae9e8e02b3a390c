#version 450
// A gizmo line segment as a screen-space quad `line.width` pixels wide, one instance per
// segment. The quad's corners: x across the line (−½ or ½), y along it (0 start, 1 end).

layout(std140, set = 0, binding = 0) uniform View {
  mat4 clip_from_world;
  mat4 unjittered_clip_from_world;
  mat4 world_from_clip;
  mat4 world_from_view;
  mat4 view_from_world;
  mat4 clip_from_view;
  mat4 view_from_clip;
  vec4 world_position;
  vec4 viewport;
  vec4 jitter_mip_bias;
} view;

layout(push_constant) uniform Line {
  float width;       // pixels
  float depth_bias;  // [−1, 1]
  uint style;        // 0 solid, 1 dotted, 2 dashed
  float gap_scale;   // dashed: gap and dash lengths in line widths
  float line_scale;
} line;

layout(location = 0) in vec3 start_position;
layout(location = 1) in vec3 end_position;
layout(location = 2) in vec4 start_color;
layout(location = 3) in vec4 end_color;
layout(location = 0) out vec4 vertex_color;
// Pixels from the segment's start along it, and the drawn width (for the line style).
layout(location = 1) noperspective out float along;
layout(location = 2) flat out float drawn_width;

const vec2 corners[6] = vec2[](vec2(-0.5, 0.0), vec2(-0.5, 1.0), vec2(0.5, 1.0),
                               vec2(-0.5, 0.0), vec2(0.5, 1.0), vec2(0.5, 0.0));

// Reversed depth: a point is in front of the near plane where z ≤ w. A point behind it
// moves along the segment to the plane: z − w = 0 at t = (p.z − p.w) / ((p.z − p.w) − (q.z − q.w)).
vec4 clip_to_near(vec4 p, vec4 q) {
  float dp = p.z - p.w, dq = q.z - q.w;
  return dp <= 0.0 ? p : mix(p, q, dp / (dp - dq));
}

void line_vertex() {
  vec2 corner = corners[gl_VertexIndex];
  vec4 a = view.clip_from_world * vec4(start_position, 1.0);
  vec4 b = view.clip_from_world * vec4(end_position, 1.0);
  if (a.z > a.w && b.z > b.w) {  // wholly behind the near plane
    gl_Position = vec4(0.0, 0.0, 2.0, 1.0);
    vertex_color = vec4(0.0);
    along = 0.0;
    drawn_width = 1.0;
    return;
  }
  vec4 clip_a = clip_to_near(a, b), clip_b = clip_to_near(b, a);
  // Pixels from the viewport's centre: ndc · size / 2.
  vec2 half_size = 0.5 * view.viewport.zw;
  vec2 along_pixels = clip_b.xy / clip_b.w * half_size - clip_a.xy / clip_a.w * half_size;
  vec2 direction = dot(along_pixels, along_pixels) > 1e-12 ? normalize(along_pixels) : vec2(1.0, 0.0);
  float width = max(line.width, 1.0);
  float fade = min(line.width, 1.0);
  vec4 clip = mix(clip_a, clip_b, corner.y);
  clip.xy += vec2(-direction.y, direction.x) * (corner.x * width) / half_size * clip.w;
  // Depth bias: towards the far plane (depth 0) for b > 0, the near plane (z = w) for b < 0.
  float bias = clamp(line.depth_bias, -1.0, 1.0);
  clip.z = bias >= 0.0 ? clip.z * (1.0 - bias) : mix(clip.z, clip.w, -bias);
  along = corner.y * length(along_pixels);
  drawn_width = width;
  vertex_color = mix(start_color, end_color, corner.y);
  vertex_color.a *= fade;
  gl_Position = clip;
}
