#version 450
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_samplerless_texture_functions : require
// Screen-space reflections, one thread per listed ray. MIRROR_RAY traces the mirror
// direction; GLOSSY_RAY one direction drawn from the GGX distribution of visible normals,
// keeping its inverse PDF for the ratio estimator of the spatial denoise. The ray
// marches the hi-Z pyramid in NDC: each free step climbs a level (wider cells, longer
// steps), each potential intersection descends one, and below level 0 the step is
// tested for a hit against the assumed surface thickness. Writes at the traced cell
// p / resolution_scale:
//   ssr      (radiance of the hit pixel, each channel at most π; 1 on a hit, 0 on a miss)
//   pdf_tex  (the traced direction in view space, its inverse PDF)
#include "ssgi_common.glsl"

layout(local_size_x = 64, local_size_y = 1, local_size_z = 1) in;

layout(set = 0, binding = 0) uniform texture2D normals;
layout(set = 0, binding = 1) uniform texture2D hi_z_depth;
layout(set = 0, binding = 2) uniform texture2D radiance_tex;
layout(set = 0, binding = 3) uniform texture2D blue_noise;
layout(std430, set = 0, binding = 4) readonly buffer ExtractTags { uint extract_tags[]; };
layout(std430, set = 0, binding = 5) readonly buffer RayList { uint ray_list[]; };
layout(std430, set = 0, binding = 6) readonly buffer RayCounters { uint ray_counters[]; };
layout(set = 0, binding = 7, SSGI_RGBA_FORMAT) uniform writeonly image2D ssr;
layout(set = 0, binding = 8, SSGI_RGBA_FORMAT) uniform writeonly image2D pdf_tex;

#ifdef GLOSSY_RAY
const int HiZ_Max_Level = 6;
#else
const int HiZ_Max_Level = 4;
#endif
const int HiZ_Stop_Level = 0;
const float MIRROR_INVERSE_PDF = 1e-6;
const float MAX_INVERSE_PDF = 65504.0;  // the largest finite 16-bit float
const float STRIDE_NOISE_SEED = 5.0;

// The march from q along dir (NDC depth, UV x and y) of `pixel`-long base steps; true on
// a hit, q the last position.
bool march(inout vec3 q, vec3 dir, float pixel, float jitter, float lod_factor, vec2 view_size) {
  int level = int(floor(4.0 * lod_factor));
  // r_num_step + 1 steps at most (with <: lavapipe 22.3 crashes running this loop as <=).
  const uint steps = ssgiSettings.r_num_step + 1u;
  for (uint i = 0u; i < steps; ++i) {
    const int lod = min(int(floor(log2(1.0 + float(i)) * lod_factor)), HiZ_Max_Level);
    const float cell = pixel * exp2(float(level));
    const vec3 next = q + dir * (cell + pixel * jitter);
    if (next.x >= 1.0 || next.y >= 1.0 || next.x <= 0.0 || next.y <= 0.0) return false;
    const float z = texelFetch(hi_z_depth, ivec2(floor(next.xy * view_size / exp2(float(lod)))), lod).r + DEPTH_BIAS;
    if (z < next.z) {
      // In front of the nearest surface of the cell: free, take a wider cell next.
      level = min(HiZ_Max_Level, level + 1);
      q = next;
      continue;
    }
    level -= 1;
    if (level >= HiZ_Stop_Level) continue;  // retry with a smaller cell
    q = next;
    // Behind the surface by dv in view distance: a hit within the thickness, or when the
    // step itself crossed the surface.
    const float dz = next.z - z;
    const float dv = LinearEyeDepth(next.z) - LinearEyeDepth(z);
    if (dv > 0.0 && (dv < ssgiSettings.thickness || abs(dz) < abs(dir.z) * cell * 4.0)) return true;
    level = 0;
  }
  return false;
}

void ssr_raytracing() {
  const uint t = group_index_of(gl_WorkGroupID, gl_NumWorkGroups) * GROUP_SIZE + gl_LocalInvocationIndex;
  if (t >= ray_counters[0]) return;
  const ivec2 p = unpack_packed_coord(ray_list[t]);
  const vec2 uv = viewport_uv(vec2(p));
  const vec2 view_size = ssgiSettings.viewport_size.xy;
  const ivec2 cell = p / int(ssgiSettings.resolution_scale);
  const float depth = texelFetch(hi_z_depth, p, 0).r;
  if (depth <= 0.0) {
    imageStore(ssr, cell, vec4(0.0));
    return;
  }

  const float perceptual_roughness = surface_tag_roughness(extract_tags[t]);
  const float roughness = perceptual_roughness_to_roughness(perceptual_roughness);
  const vec3 vP = screen_point_to_view(depth, uv);
  const vec3 wN = texelFetch(normals, p, 0).xyz * 2.0 - 1.0;
  const vec3 vN = world_nrm_to_view(wN);
  const vec3 vV = normalize(-vP);
  const vec3 clip_position = vec3(uv_to_ndc(uv), depth);
  const vec3 wP = screen_point_to_world(depth, uv);
  const vec3 wV = normalize(view.world_position.xyz - wP);
  const vec4 noise = sample_blue_noise(blue_noise, p);

#ifdef GLOSSY_RAY
  const vec3 L = sample_visible_ggx_reflection(noise.xy, roughness, wN, wV);
  const vec3 half_sum = wV + L;
  const float half_sum2 = dot(half_sum, half_sum);
  if (!is_finite_vec3(L) || !is_finite_f32(half_sum2) || half_sum2 <= 1e-12) {
    imageStore(ssr, cell, vec4(0.0));
    imageStore(pdf_tex, cell, vec4(0.0));
    return;
  }
  const vec3 H = half_sum / sqrt(half_sum2);
  const float pdf = visible_ggx_pdf(to_tangent_frame(wV, wN), max(0.0, dot(wN, H)), roughness);
  // pdf_tex is 16-bit: the inverse stays finite; a zero PDF marks the sample invalid.
  const float inverse_pdf = pdf > 0.0 && is_finite_f32(pdf) ? min(1.0 / pdf, MAX_INVERSE_PDF) : 0.0;
  const vec3 d = world_dir_to_view(L);
#else
  const vec3 d = reflect(-vV, vN);
  const float inverse_pdf = MIRROR_INVERSE_PDF;
#endif

  const float jitter = interlieved_gradient_noise(vec2(p), STRIDE_NOISE_SEED, sample_data.offset.x);
  const vec3 start = vec3(uv, depth_view_to_ndc(vP.z));
  const vec3 end = view_point_to_ndc(vP + d);
  vec3 dir = normalize(end - clip_position);
  // One base step is one pixel along the ray's major screen axis.
  const bool vertical = abs(dir.x) * view_size.x < abs(dir.y) * view_size.y;
  const float pixel = vertical ? 2.0 / view_size.y : 2.0 / view_size.x;
  // NDC x, y to UV (depth stays in NDC units).
  dir.y = -dir.y;
  dir.xy *= 0.5;
  vec3 q = start + dir * pixel * 0.5;
  // Rough rays read coarser levels as they go.
  const float lod_factor = clamp(2.0 * perceptual_roughness - 0.4, 0.0, 1.0);
  bool hit = march(q, dir, pixel, jitter, lod_factor, view_size);

  const ivec2 hit_pixel = ivec2(floor(q.xy * view_size));
  if (hit && dot(-d, load_normal_view_space(normals, hit_pixel)) < 0.0) hit = false;  // its back
  const vec3 radiance = hit ? texelFetch(radiance_tex, hit_pixel, 0).rgb : vec3(0.0);
  imageStore(ssr, cell, vec4(min(radiance, vec3(PI)), hit ? 1.0 : 0.0));
  imageStore(pdf_tex, cell, vec4(d, inverse_pdf));
}
