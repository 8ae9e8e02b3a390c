#version 450
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_samplerless_texture_functions : require
// Screen-space indirect diffuse light, one thread per listed ray: a horizon scan with a
// visibility bitmask. num_ray slices through the view direction are scanned to both
// sides of the pixel with num_step depth samples each; every sample, thickened by
// `thickness` behind its surface, covers an angular range of 32 sectors of the slice's
// half circle around the view vector. Its light (last frame's radiance, facing the
// pixel and above its surface) counts in proportion to the sectors it is the first to
// occupy. Slices are weighted by the normal's length in the slice plane. Writes
// ssid = (irradiance, each channel at most π; 1 − occluded fraction) at p / resolution_scale.
#include "ssgi_common.glsl"

layout(local_size_x = 8, local_size_y = 8, local_size_z = 1) in;

layout(set = 0, binding = 0) uniform texture2D normals;
layout(set = 0, binding = 1) uniform texture2D hi_z_depth;
layout(set = 0, binding = 2) uniform texture2D radiance_tex;
layout(set = 0, binding = 3) uniform texture2D blue_noise;
layout(std430, set = 0, binding = 4) readonly buffer RayList { uint ray_list[]; };
layout(std430, set = 0, binding = 5) readonly buffer RayCounters { uint ray_counters[]; };
layout(set = 0, binding = 6, SSGI_RGBA_FORMAT) uniform writeonly image2D ssid;

const uint BITMASK_LEN = 32u;
const float ANGLE_SCALE = 1.05263;  // compensates the perspective's distortion of the angles
const float TINY_LENGTH2 = 1e-35;   // squared lengths below count as zero

// (cos 2πr, |sin 2πr|): slice directions over the upper half circle.
vec2 circle(float r) { return vec2(cos(2.0 * PI * r), abs(sin(2.0 * PI * r))); }

// The sectors [⌊32 a⌋, ⌊32 a⌋ + ⌈32 (b − a)⌉) of the horizon angles θ (relative to the
// normal's angle γ), a and b the angles mapped from [−π/2, π/2] to [0, 1].
uint sector_mask(vec2 theta, float gamma) {
  const vec2 r = clamp((theta - gamma) * ANGLE_SCALE / PI + 0.5, 0.0, 1.0);
  const uint first = uint(floor(float(BITMASK_LEN) * r.x));
  const uint count = uint(ceil(float(BITMASK_LEN) * (r.y - r.x)));
  const uint bits = count >= BITMASK_LEN ? 0xFFFFFFFFu : (1u << count) - 1u;
  return first >= BITMASK_LEN ? 0u : bits << first;
}

struct Slice {
  vec3 light;
  uint occupied;
};

// One side of a slice: m samples from uv along side_dir, quadratically spaced up to
// `reach` (UV units) past a first pixel's step.
void scan_side(inout Slice slice, int side, vec2 side_dir, float reach, vec2 uv, vec3 vP, vec3 vV, vec3 vN,
               float gamma, vec2 noise) {
  const vec2 view_size = ssgiSettings.viewport_size.xy;
  const vec2 lo = ssgiSettings.viewport_size.zw;
  const vec2 hi = 1.0 - ssgiSettings.viewport_size.zw;
  const float step = 1.0 / float(ssgiSettings.num_step);
  for (uint j = 0u; j < ssgiSettings.num_step; ++j) {
    const vec2 distance = lo + square((float(j) + noise.y) * step) * reach;
    const vec2 sample_uv = clamp(uv + side_dir * distance, lo, hi);
    const ivec2 c = ivec2(floor(sample_uv * view_size));
    float zs = texelFetch(hi_z_depth, c, 0).r;
    if (zs <= 0.0) continue;  // sky occludes nothing and sends no light
    zs += DEPTH_BIAS;
    const vec3 front = screen_point_to_view(zs, sample_uv);
    const vec3 back = front - vV * ssgiSettings.thickness;
    const vec3 to_front = front - vP, to_back = back - vP;
    if (dot(to_front, to_front) < TINY_LENGTH2 || dot(to_back, to_back) < TINY_LENGTH2) continue;
    const vec3 Lf = normalize(to_front), Lb = normalize(to_back);
    vec2 theta = vec2(acos(clamp(dot(Lf, vV), -1.0, 1.0)), acos(clamp(dot(Lb, vV), -1.0, 1.0)));
    theta.y = max(theta.x + QUARTER_PI, theta.y);
    if (side == 1) theta = -theta.yx;
    const uint mask = sector_mask(theta, gamma);
    const float visible = float(bitCount(mask & ~slice.occupied)) / float(BITMASK_LEN);
    const vec3 nS = load_normal_view_space(normals, c);
    const float facing = clamp(-2.0 * dot(nS, Lf), 0.0, 1.0) * clamp(dot(vN, Lf), 0.0, 1.0);
    vec3 light = texelFetch(radiance_tex, c, 0).rgb * facing * visible;
    // Keeps specular highlights from dominating.
    if (reduce_max(light) > 1.0) light = colorspace_brightness_clamp_max(light, 1.0);
    slice.light += light;
    slice.occupied |= mask;
  }
}

void ssid_raytracing() {
  const uint t = group_index_of(gl_WorkGroupID, gl_NumWorkGroups) * GROUP_SIZE + gl_LocalInvocationIndex;
  if (t >= ray_counters[0]) return;
  const ivec2 p = unpack_packed_coord(ray_list[t]);
  const vec2 uv = viewport_uv(vec2(p));
  const ivec2 cell = p / int(ssgiSettings.resolution_scale);
  float depth = texelFetch(hi_z_depth, p, 0).r;
  if (depth <= 0.0) {
    imageStore(ssid, cell, vec4(0.0));
    return;
  }
  depth += DEPTH_BIAS;
  const vec3 vP = screen_point_to_view(depth, uv);
  const vec3 vN = load_normal_view_space(normals, p);
  if (dot(vP, vP) < TINY_LENGTH2) {
    imageStore(ssid, cell, vec4(0.0));
    return;
  }
  const vec3 vV = normalize(-vP);
  const vec4 noise = sample_blue_noise(blue_noise, p);
  const uint n = ssgiSettings.num_ray;

  // n ≤ 2: a first direction, each further slice turned by 90°; more: spread over the
  // half circle (both sides of each slice are scanned).
  vec2 dir = circle(noise.x / (2.0 * float(n)));
  float weight = 0.0, occlusion = 0.0;
  vec3 radiance = vec3(0.0);
  for (uint k = 0u; k < n; ++k) {
    if (n > 2u) dir = circle((float(k) + noise.x) / (2.0 * float(n)));
    const vec3 b = cross(vV, vec3(dir, 0.0));
    if (dot(b, b) < TINY_LENGTH2) continue;
    const vec3 B = normalize(b);
    const vec3 T = cross(B, vV);
    // The normal projected into the slice plane, its length the slice's weight and γ its
    // angle from the view vector.
    const vec3 np = vN - B * dot(vN, B);
    const float np_length = length(np);
    // A normal across the slice plane weighs nothing (and has no angle in it).
    if (np_length * np_length >= TINY_LENGTH2) {
      float gamma = sign(dot(np, T)) * acos(clamp(dot(np / np_length, vV), -1.0, 1.0));
      gamma += (noise.z - 0.5) * (PI / 32.0) * ANGLE_SCALE;

      vec2 e = view_dir_to_ndc(vec3(dir, 0.0)).xy;
      const vec2 border = line_unit_box_intersect_dist_safe(uv_to_ndc(uv), e) * 0.5;
      e.y = -e.y;
      Slice slice = Slice(vec3(0.0), 0u);
      scan_side(slice, 0, e, border.x, uv, vP, vV, vN, gamma, noise.xy);
      scan_side(slice, 1, -e, border.y, uv, vP, vV, vN, gamma, noise.xy);
      weight += np_length;
      occlusion += float(bitCount(slice.occupied)) / float(BITMASK_LEN) * np_length;
      radiance += slice.light * np_length;
    }
    dir = vec2(-dir.y, dir.x);
  }
  const float w = safe_rcp(weight);
  radiance *= w * PI;
  occlusion *= w;
  imageStore(ssid, cell, vec4(min(radiance, vec3(PI)), 1.0 - occlusion));
}
