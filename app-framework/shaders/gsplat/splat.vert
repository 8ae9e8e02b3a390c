#version 450
// One Gaussian splat as a screen-space quad around its projected centre.
//
// The 2-D covariance in pixels is Σ' = S·J·Σ·Jᵀ·S + 0.3·I, with Σ the world-space 3-D
// covariance, J the Jacobian of the normalised device coordinates (clip.xy / clip.w)
// with respect to the world position at the centre,
//   J = [C₀ − ndc.x·C₃ ; C₁ − ndc.y·C₃] / clip.w   (Cᵢ the xyz of row i of clip_from_world),
// S = diag(width, height) / 2, and 0.3 px² the usual low-pass term. The quad spans three
// standard deviations along the eigenvectors of Σ'. Centres more than 30 % of the half
// view outside it are culled, as their Jacobian blows up beside the eye.

struct Splat {
  vec4 position_opacity;  // world position, opacity
  vec4 colour;            // RGB, unused
  vec4 covariance_a;      // xx, xy, xz, yy
  vec4 covariance_b;      // yz, zz, unused, unused
};

layout(set = 0, binding = 0) uniform SplatView {
  mat4 clip_from_world;
  vec4 viewport;  // width, height, unused, unused
} view;
layout(std430, set = 0, binding = 1) readonly buffer Splats {
  Splat splats[];
};

layout(location = 0) out vec2 offset_px;
layout(location = 1) flat out vec3 conic;
layout(location = 2) flat out vec4 colour_opacity;

void splat_vertex() {
  const Splat s = splats[gl_InstanceIndex];
  const vec2 corner = vec2((gl_VertexIndex & 1) == 0 ? -1.0 : 1.0, (gl_VertexIndex & 2) == 0 ? -1.0 : 1.0);
  const vec4 clip = view.clip_from_world * vec4(s.position_opacity.xyz, 1.0);
  // Splats whose centre lies behind the eye, outside the depth range or well outside the
  // view (beside the eye their projected ellipses grow without bound) are not drawn.
  const vec2 ndc = clip.xy / max(clip.w, 1e-30);
  if (clip.w <= 0.0 || clip.z < 0.0 || clip.z > clip.w || any(greaterThan(abs(ndc), vec2(1.3)))) {
    gl_Position = vec4(0.0, 0.0, -2.0, 1.0);  // outside the clip volume
    return;
  }
  const mat4 m = view.clip_from_world;
  const vec3 c0 = vec3(m[0][0], m[1][0], m[2][0]);
  const vec3 c1 = vec3(m[0][1], m[1][1], m[2][1]);
  const vec3 c3 = vec3(m[0][3], m[1][3], m[2][3]);
  const vec2 half_size = 0.5 * view.viewport.xy;
  const vec3 j0 = (c0 - ndc.x * c3) / clip.w * half_size.x;
  const vec3 j1 = (c1 - ndc.y * c3) / clip.w * half_size.y;
  const mat3 sigma = mat3(s.covariance_a.x, s.covariance_a.y, s.covariance_a.z,
                          s.covariance_a.y, s.covariance_a.w, s.covariance_b.x,
                          s.covariance_a.z, s.covariance_b.x, s.covariance_b.y);
  const float a = dot(j0, sigma * j0) + 0.3;
  const float b = dot(j0, sigma * j1);
  const float c = dot(j1, sigma * j1) + 0.3;
  const float det = a * c - b * b;
  const float mid = 0.5 * (a + c);
  const float root = sqrt(max(mid * mid - det, 0.0));
  const float major = mid + root;
  const float minor = max(mid - root, 0.0);
  const vec2 axis = abs(b) > 1e-12 ? normalize(vec2(b, major - a)) : (a >= c ? vec2(1.0, 0.0) : vec2(0.0, 1.0));
  const vec2 across = vec2(-axis.y, axis.x);
  offset_px = corner.x * 3.0 * sqrt(major) * axis + corner.y * 3.0 * sqrt(minor) * across;
  conic = vec3(c, -b, a) / det;  // Σ'⁻¹ as (xx, xy, yy)
  colour_opacity = vec4(s.colour.rgb, s.position_opacity.w);
  gl_Position = vec4((ndc + offset_px / half_size) * clip.w, clip.z, clip.w);
}
