#version 450
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_samplerless_texture_functions : require
// Evaluates the SSGI include at fixed inputs for the CPU to check; set 1 is the common
// group of the test's view.
#include "../../../shaders/ssgi/ssgi_common.glsl"

layout(local_size_x = 1) in;
layout(std430, set = 0, binding = 0) buffer Results { float values[48]; } results;
layout(set = 0, binding = 1) uniform texture2D blue_noise;

void ssgi_common_values() {
  results.values[0] = safe_rcp(0.0);
  results.values[1] = safe_rcp(4.0);
  results.values[2] = is_finite_f32(uintBitsToFloat(0x7F800000u)) ? 1.0 : 0.0;  // +inf
  results.values[3] = is_finite_f32(uintBitsToFloat(0x7FC00000u)) ? 1.0 : 0.0;  // NaN
  results.values[4] = is_finite_vec4(vec4(1.0, -3.0e38, 0.0, 2.0)) ? 1.0 : 0.0;
  results.values[5] = Luminance(vec3(1.0, 2.0, 3.0));
  const vec3 clamped = colorspace_brightness_clamp_max(vec3(2.0, 4.0, 6.0), 1.0);
  results.values[6] = clamped.x;
  results.values[7] = clamped.y;
  results.values[8] = clamped.z;
  results.values[9] = radical_inverse_vdc(1u);
  results.values[10] = radical_inverse_vdc(6u);
  const vec2 box = line_unit_box_intersect_dist(vec2(0.5, 0.0), vec2(1.0, 0.5));
  results.values[11] = box.x;
  results.values[12] = box.y;
  const vec2 safe_box = line_unit_box_intersect_dist_safe(vec2(0.5, 0.0), vec2(1.0, 0.0));
  results.values[13] = safe_box.x;
  results.values[14] = safe_box.y;
  const uvec2 lane = remap_for_wave_reduction(29u);
  results.values[15] = float(lane.x);
  results.values[16] = float(lane.y);
  const ivec2 coord = unpack_packed_coord(pack_coord(uvec2(300u, 7u)));
  results.values[17] = float(coord.x);
  results.values[18] = float(coord.y);
  results.values[19] = float(group_index_of(uvec3(2u, 3u, 1u), uvec3(5u, 4u, 2u)));
  results.values[20] = interlieved_gradient_noise(vec2(10.0, 20.0), 1.0, 0.25);
  const vec4 noise = sample_blue_noise(blue_noise, ivec2(70, -1));
  results.values[21] = noise.x;
  results.values[22] = noise.y;
  results.values[23] = noise.z;
  results.values[24] = noise.w;
  results.values[25] = LinearEyeDepth(0.25);
  // A view point through the projection and back.
  const vec3 ndc = view_point_to_ndc(vec3(0.5, -0.25, -2.0));
  const vec2 uv = ndc_to_uv(ndc.xy);
  const vec3 view_point = screen_point_to_view(ndc.z, uv);
  results.values[26] = view_point.x;
  results.values[27] = view_point.y;
  results.values[28] = view_point.z;
  const vec3 world_point = screen_point_to_world(ndc.z, uv);
  results.values[29] = world_point.x;
  results.values[30] = world_point.y;
  results.values[31] = world_point.z;
  const vec3 back = world_point_to_ndc(view_point_to_world(vec3(0.5, -0.25, -2.0)));
  results.values[32] = back.x;
  results.values[33] = back.y;
  results.values[34] = back.z;
  results.values[35] = depth_view_to_ndc(-2.0);
  const vec3 normal = world_packed_nrm_to_view(vec3(1.0, 0.5, 0.5));
  results.values[36] = normal.x;
  results.values[37] = normal.y;
  results.values[38] = normal.z;
  results.values[39] = Luminance(vec3(1.0e6));
  results.values[40] = reduce_max(vec4(1.0, 5.0, 3.0, 2.0));
  const vec3 direction = view_dir_to_ndc(vec3(2.0, 0.0, 0.0));
  results.values[41] = direction.x;
  results.values[42] = direction.y;
  results.values[43] = direction.z;
  results.values[44] = viewport_uv(vec2(3.0, 1.0)).x;
  results.values[45] = viewport_uv(vec2(3.0, 1.0)).y;
}
