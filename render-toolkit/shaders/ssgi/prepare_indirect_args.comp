#version 450
#extension GL_GOOGLE_include_directive : require
// The indirect dispatch arguments of the list-driven passes from the list lengths:
// words 0 to 2 for the rays (64 a workgroup), words 3 to 5 for the tiles (one a
// workgroup). A count beyond one dimension's limit spills into y, then z.
layout(local_size_x = 1, local_size_y = 1, local_size_z = 1) in;

layout(std430, set = 0, binding = 0) readonly buffer RayCounters { uint ray_counters[]; };  // 0: rays, 1: tiles
layout(std430, set = 0, binding = 1) buffer IndirectArgs { uint indirect_args[]; };

const uint RAYS_PER_WORKGROUP = 64u;
const uint MAX_WORKGROUPS_PER_DIMENSION = 65535u;

uint ceil_div(uint a, uint b) { return a / b + (a % b != 0u ? 1u : 0u); }

// (0, 1, 1) for no workgroups; else x = min(n, max), y = min(⌈n / x⌉, max), z = ⌈⌈n / x⌉ / y⌉.
uvec3 dispatch_size(uint n) {
  if (n == 0u) return uvec3(0u, 1u, 1u);
  const uint x = min(n, MAX_WORKGROUPS_PER_DIMENSION);
  const uint r = ceil_div(n, x);
  const uint y = min(r, MAX_WORKGROUPS_PER_DIMENSION);
  return uvec3(x, y, ceil_div(r, y));
}

void prepare_indirect_args() {
  const uvec3 rays = dispatch_size(ceil_div(ray_counters[0], RAYS_PER_WORKGROUP));
  const uvec3 tiles = dispatch_size(ray_counters[1]);
  indirect_args[0] = rays.x;
  indirect_args[1] = rays.y;
  indirect_args[2] = rays.z;
  indirect_args[3] = tiles.x;
  indirect_args[4] = tiles.y;
  indirect_args[5] = tiles.z;
}
