// The per-pixel fragment lists of order-independent transparency, in bind group OIT_SET
// (set 4 of a mesh pipeline, set 0 of the resolve pass).
//   heads    per pixel (row-major): 0 for an empty list, else 1 + its first node
//   nodes    premultiplied colour as four halves (r, g | b, a), depth bits, 1 + the next node
//   counter  nodes handed out this frame (it may pass the capacity; those are dropped)
#ifndef OIT_FRAGMENTS_GLSL
#define OIT_FRAGMENTS_GLSL

// The resolve pass's sort array; max_sorted_fragment_count on the CPU side.
const uint MAX_SORTED_FRAGMENTS = 32u;

layout(std140, set = OIT_SET, binding = 0) uniform OitSettings {
  uvec4 sizes;  // x: view width, y: view height, z: node capacity, w: sorted-fragment maximum
  vec4 alpha;   // x: alpha threshold
} oit;

layout(std430, set = OIT_SET, binding = 1) buffer OitHeads { uint heads[]; };
layout(std430, set = OIT_SET, binding = 2) buffer OitNodes { uvec4 nodes[]; };
layout(std430, set = OIT_SET, binding = 3) buffer OitCounter { uint node_count; };

uint oit_pixel(vec2 frag_coord) { return uint(frag_coord.y) * oit.sizes.x + uint(frag_coord.x); }

// Appends a fragment of premultiplied `color` at `depth` to its pixel's list, unless its
// `coverage` (the material's alpha) is below the threshold or the node buffer is full.
void oit_store(vec4 color, float coverage, vec2 frag_coord, float depth) {
  if (coverage < oit.alpha.x) return;
  uint node = atomicAdd(node_count, 1u);
  if (node >= oit.sizes.z) return;
  uint next = atomicExchange(heads[oit_pixel(frag_coord)], node + 1u);
  const float largest_half = 65504.0;
  vec4 c = clamp(color, vec4(-largest_half), vec4(largest_half));
  nodes[node] = uvec4(packHalf2x16(c.rg), packHalf2x16(c.ba), floatBitsToUint(depth), next);
}

#endif
