#version 450
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_samplerless_texture_functions : require
// Noisy visibility by visibility-bitmask ambient occlusion: per pixel SLICE_COUNT slices
// through the view vector (horizon-based, as in XeGTAO), each sampling the depth chain
// SAMPLES_PER_SLICE_SIDE times on either side; a sample occludes the sectors of the
// slice's half-disc between its front face and its back face (the face pushed back by the
// constant object thickness). Visibility = 1 − set sectors / all sectors, at least 0.03.
// Also writes each pixel's four edge weights for the denoiser.
#include "ssao_common.glsl"

layout(local_size_x = 8, local_size_y = 8, local_size_z = 1) in;

layout(constant_id = 0) const uint SLICE_COUNT = 3u;
layout(constant_id = 1) const uint SAMPLES_PER_SLICE_SIDE = 3u;

layout(set = 0, binding = 0) uniform texture2D preprocessed_depth;
layout(set = 0, binding = 1) uniform texture2D normals;
layout(set = 0, binding = 2) uniform utexture2D hilbert_index_lut;
layout(set = 0, binding = 3, SSAO_R_FORMAT) uniform writeonly image2D ambient_occlusion;
layout(set = 0, binding = 4, r32ui) uniform writeonly uimage2D depth_differences;
layout(std140, set = 0, binding = 5) uniform Globals {
  float time;
  float delta_time;
  uint frame_count;
} globals;
layout(std140, set = 0, binding = 6) uniform SsaoSettings {
  float radius;
  float thickness;
} settings;

// Edge weights (left, right, top, bottom): near 1 across small depth differences, 0
// across object edges; the differences are taken against the slope through the centre
// where that is smaller, so tilted planes keep their weights.
vec4 edge_weights(float left, float right, float top, float bottom, float centre) {
  vec4 e = vec4(left, right, top, bottom) - centre;
  const float slope_lr = (e.y - e.x) * 0.5;
  const float slope_tb = (e.w - e.z) * 0.5;
  const vec4 along_slope = e + vec4(slope_lr, -slope_lr, slope_tb, -slope_tb);
  e = min(abs(e), abs(along_slope));
  return clamp(1.25 - e / (centre * 0.011), 0.0, 1.0);
}

vec3 view_position(vec2 viewport_uv, float depth) {
  const vec4 p = view.view_from_clip * vec4(viewport_uv.x * 2.0 - 1.0, 1.0 - 2.0 * viewport_uv.y, depth, 1.0);
  return p.xyz / p.w;
}

// Sets the sectors [h.x C, h.y C) of the mask, h the front and back horizons in [0, 1];
// bits past 31 are dropped.
uint occlude_sectors(vec2 h, float sectors, uint mask) {
  const uint start = uint(h.x * sectors);
  const float span = ceil((h.y - h.x) * sectors);
  if (start >= 32u || span <= 0.0) return mask;
  const uint count = min(uint(span), 32u - start);
  const uint bits = count == 32u ? 0xFFFFFFFFu : ((1u << count) - 1u) << start;
  return mask | bits;
}

// A sample Δ from the pixel on the side `direction` (−1 for +offset, +1 for −offset);
// `n` is the projected normal's angle, mapped from [−π/2, π/2] to [0, 1]. The front and
// back horizon angles from V (radians) are taken from n as they are: a sample has to rise
// well above the tangent plane to set sectors, so a flat surface never occludes itself.
uint sample_sectors(vec3 delta, vec3 v, float direction, float n, float sectors, uint mask) {
  const vec3 back = delta - v * settings.thickness;
  vec2 h = vec2(fast_acos(dot(normalize(delta), v)), fast_acos(dot(normalize(back), v)));
  h = clamp(n - direction * h, 0.0, 1.0);
  if (direction >= 0.0) h = h.yx;
  return occlude_sectors(h, sectors, mask);
}

void ssao() {
  const ivec2 g = ivec2(gl_GlobalInvocationID.xy);
  const ivec2 pixel = g + SSAO_TEXTURE_ORIGIN;
  const ivec2 size = imageSize(ambient_occlusion);
  if (!inside(pixel, size)) return;
  const vec2 target_size = viewport_size_uniform.target_size;
  const vec2 viewport_size = viewport_size_uniform.viewport_size;
  const vec2 t = 1.0 / target_size;
  const vec2 uv = (vec2(pixel) + 0.5) * t;
  const vec2 viewport_uv = (vec2(g) + 0.5) / viewport_size;
  const vec2 viewport_ratio = viewport_size * t;
  const vec2 viewport_offset = (vec2(SSAO_TEXTURE_ORIGIN) + 0.5) * t;

  // x left, y centre, z top; then x bottom, z right.
  const vec4 around = textureGather(sampler2D(preprocessed_depth, point_clamp_sampler), vec2(pixel) * t, 0);
  const vec4 below = textureGatherOffset(sampler2D(preprocessed_depth, point_clamp_sampler), vec2(pixel) * t, ivec2(1, 1), 0);
  const float centre = around.y;
  imageStore(depth_differences, pixel, uvec4(packUnorm4x8(edge_weights(around.x, below.z, around.z, below.x, centre))));

  const vec3 p = view_position(viewport_uv, centre + 0.00001);
  const vec3 world_normal = textureLod(sampler2D(normals, point_clamp_sampler), uv, 0.0).xyz * 2.0 - 1.0;
  const vec3 n = mat3(view.view_from_world) * world_normal;
  const vec3 v = normalize(-p);

  // The R2 sequence over the Hilbert-ordered 64 × 64 tile; with temporal jitter a new
  // stretch of it every frame, 64 frames around.
  uint index = texelFetch(hilbert_index_lut, pixel % 64, 0).r;
#ifdef TEMPORAL_JITTER
  index += 288u * (globals.frame_count % 64u);
#endif
  const vec2 noise = fract(0.5 + float(index) * vec2(0.75487766624669276005, 0.5698402909980532659114));

  const float radius = max(settings.radius, 0.0001);
  const float sample_scale = (-0.5 * radius * view.clip_from_view[0][0]) / p.z;
  const float slices = float(SLICE_COUNT);
  const float samples = float(SAMPLES_PER_SLICE_SIDE);
  const float sectors = 2.0 * samples;

  float occluded = 0.0;
  for (uint i = 0u; i < SLICE_COUNT; ++i) {
    const float phi = (SSAO_PI / slices) * (float(i) + noise.x);
    const vec2 omega = vec2(cos(phi), sin(phi));
    const vec3 direction = vec3(omega, 0.0);
    const vec3 orthographic = direction - dot(direction, v) * v;
    const vec3 axis = cross(direction, v);
    const vec3 projected_normal = n - axis * dot(n, axis);
    const float projected_length = length(projected_normal);
    const float normal_angle = (SSAO_HALF_PI - sign(dot(orthographic, projected_normal)) *
                                                   fast_acos(clamp(dot(projected_normal, v) / projected_length, 0.0, 1.0))) /
                               SSAO_PI;
    uint mask = 0u;
    const vec2 step_uv = vec2(omega.x, -omega.y) * sample_scale;
    for (uint j = 0u; j < SAMPLES_PER_SLICE_SIDE; ++j) {
      const float jitter = fract(noise.y + (float(i) + float(j) * samples) * 0.6180339887498948482);
      float s = (float(j) + jitter) / samples;
      s *= s;  // XeGTAO's quadratic distribution: more samples near the pixel
      const vec2 offset = s * step_uv;
      const float level = clamp(log2(length(offset * viewport_size)) - 3.3, 0.0, 5.0);
      for (int side = 0; side < 2; ++side) {
        const float side_direction = side == 0 ? -1.0 : 1.0;
        const vec2 sample_uv = side == 0 ? uv + offset : uv - offset;
        const float depth = textureLod(sampler2D(preprocessed_depth, linear_clamp_sampler), sample_uv, level).r;
        const vec3 sample_position = view_position((sample_uv - viewport_offset) / viewport_ratio, depth);
        mask = sample_sectors(sample_position - p, v, side_direction, normal_angle, sectors, mask);
      }
    }
    occluded += float(bitCount(mask));
  }
  const float visibility = clamp(1.0 - occluded / (slices * sectors), 0.03, 1.0);
  imageStore(ambient_occlusion, pixel, vec4(visibility));
}
