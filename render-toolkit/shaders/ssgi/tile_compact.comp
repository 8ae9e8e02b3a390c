#version 450
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_samplerless_texture_functions : require
// Compacts the pixels of one ray class (MIRROR_RAY, GLOSSY_RAY or INDIRECT_RAY) into
// `ray_list` (with their packed tags in `extract_roughness`) and the 8 × 8 tiles holding
// any of them into `denoise_tile_list`. One workgroup per tile; thread i covers pixel
// remap_for_wave_reduction(i). At resolution_scale s > 1 only the block cell
// sample_data.subframe_offset of each s × s block gets a ray, while every tile with a
// pixel of the class is listed for the denoise passes. No subgroup operations: a
// shared-memory sum claims the workgroup's ray slots with one atomic, and serial prefix
// sums over the 8 lanes of each row and over the rows place each ray.
#include "ssgi_common.glsl"

layout(local_size_x = 64, local_size_y = 1, local_size_z = 1) in;

layout(set = 0, binding = 0) uniform texture2D surface_tags_tex;
layout(std430, set = 0, binding = 1) buffer ExtractRoughness { uint extract_roughness[]; };
layout(std430, set = 0, binding = 2) buffer RayList { uint ray_list[]; };
layout(std430, set = 0, binding = 3) buffer DenoiseTileList { uint denoise_tile_list[]; };
layout(std430, set = 0, binding = 4) buffer RayCounters { uint ray_counters[]; };  // 0: rays, 1: tiles

#if defined(MIRROR_RAY)
const uint CLASS_BIT = SURFACE_TAG_MIRROR;
#elif defined(GLOSSY_RAY)
const uint CLASS_BIT = SURFACE_TAG_GLOSSY;
#elif defined(INDIRECT_RAY)
const uint CLASS_BIT = SURFACE_TAG_INDIRECT;
#else
#error "tile_compact needs MIRROR_RAY, GLOSSY_RAY or INDIRECT_RAY"
#endif

shared uint ray_need[64];  // read-only copy
shared uint ray_sum[64];   // reduced in place
shared uint row_total[8];
shared uint ray_base;
shared uint tile_need_count;

void tile_compact() {
  const uint i = gl_LocalInvocationIndex;
  const uint row = i >> 3;
  const uint lane = i & 7u;
  const uvec2 tile_origin = gl_WorkGroupID.xy * 8u;
  const uvec2 pixel = tile_origin + remap_for_wave_reduction(i);

  if (i == 0u) tile_need_count = 0u;

  uint tag = 0u;
  uint need = 0u;
  if (all(lessThan(pixel, uvec2(ssgiSettings.viewport_size.xy)))) {
    tag = uint(texelFetch(surface_tags_tex, ivec2(pixel), 0).r + 0.5);
    need = (surface_tag_bits(tag) & CLASS_BIT) != 0u ? 1u : 0u;
  }
  uint ray = need;
  const uint s = ssgiSettings.resolution_scale;
  if (s > 1u && any(notEqual(pixel % s, uvec2(sample_data.subframe_offset)))) ray = 0u;

  ray_need[i] = ray;
  ray_sum[i] = ray;
  barrier();
  for (uint stride = 32u; stride > 0u; stride >>= 1) {
    if (i < stride) ray_sum[i] += ray_sum[i + stride];
    barrier();
  }
  if (i == 0u) ray_base = atomicAdd(ray_counters[0], ray_sum[0]);
  barrier();

  uint intra = 0u;
  for (uint k = 0u; k < lane; ++k) intra += ray_need[row * 8u + k];
  if (lane == 7u) row_total[row] = intra + ray;
  barrier();
  uint inter = 0u;
  for (uint r = 0u; r < row; ++r) inter += row_total[r];

  if (ray == 1u) {
    const uint slot = ray_base + inter + intra;
    if (slot < ray_list.length() && slot < extract_roughness.length()) {
      ray_list[slot] = pack_coord(pixel);
      extract_roughness[slot] = tag;
    }
  }

  if (need == 1u) atomicAdd(tile_need_count, 1u);
  barrier();
  if (i == 0u && tile_need_count > 0u) {
    const uint slot = atomicAdd(ray_counters[1], 1u);
    if (slot < denoise_tile_list.length()) denoise_tile_list[slot] = pack_coord(tile_origin);
  }
}
