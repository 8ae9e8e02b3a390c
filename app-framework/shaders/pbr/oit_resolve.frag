#version 450
#extension GL_GOOGLE_include_directive : require
// The resolve pass of order-independent transparency: each pixel's fragments, the
// nearest ones sorted by depth (reversed: larger is nearer), composited front to back
// and blended over the opaque colour as premultiplied (C, 1 − T): result = C + T·opaque.
// Fragments beyond the sorted maximum are merged into one layer behind the kept ones:
// transmittance Π(1 − αᵢ), colour (Σcᵢ / Σαᵢ)·(1 − Π(1 − αᵢ)), or Σcᵢ when Σαᵢ = 0.
#define OIT_SET 0
#include "oit_fragments.glsl"

layout(location = 0) out vec4 out_color;

void oit_resolve_fragment() {
  uint node = heads[oit_pixel(gl_FragCoord.xy)];
  if (node == 0u) discard;
  vec4 colors[MAX_SORTED_FRAGMENTS];
  float depths[MAX_SORTED_FRAGMENTS];
  uint kept = 0u;
  uint maximum = clamp(oit.sizes.w, 1u, MAX_SORTED_FRAGMENTS);
  vec3 rest_sum = vec3(0.0);
  float rest_alpha_sum = 0.0, rest_transmittance = 1.0;
  bool has_rest = false;
  // A list has at most capacity nodes; the bound guards against anything else.
  for (uint steps = 0u; node != 0u && steps < oit.sizes.z; ++steps) {
    uvec4 n = nodes[node - 1u];
    node = n.w;
    vec4 c = vec4(unpackHalf2x16(n.x), unpackHalf2x16(n.y));
    float d = uintBitsToFloat(n.z);
    if (kept == maximum) {
      // Full: the farthest kept fragment or this one goes to the rest.
      if (d > depths[kept - 1u]) {
        vec4 evicted = colors[kept - 1u];
        colors[kept - 1u] = c;
        c = evicted;
        float evicted_depth = depths[kept - 1u];
        depths[kept - 1u] = d;
        d = evicted_depth;
        // Sift the new one to its place.
        for (uint i = kept - 1u; i > 0u && depths[i] > depths[i - 1u]; --i) {
          vec4 tc = colors[i]; colors[i] = colors[i - 1u]; colors[i - 1u] = tc;
          float td = depths[i]; depths[i] = depths[i - 1u]; depths[i - 1u] = td;
        }
      }
      rest_sum += c.rgb;
      rest_alpha_sum += c.a;
      rest_transmittance *= 1.0 - c.a;
      has_rest = true;
      continue;
    }
    // Insertion sort, nearest first; equal depths keep list order.
    uint i = kept;
    while (i > 0u && depths[i - 1u] < d) {
      colors[i] = colors[i - 1u];
      depths[i] = depths[i - 1u];
      --i;
    }
    colors[i] = c;
    depths[i] = d;
    ++kept;
  }
  vec3 color = vec3(0.0);
  float transmittance = 1.0;
  for (uint i = 0u; i < kept; ++i) {
    color += transmittance * colors[i].rgb;
    transmittance *= 1.0 - colors[i].a;
  }
  if (has_rest) {
    vec3 rest = rest_alpha_sum > 0.0 ? rest_sum / rest_alpha_sum * (1.0 - rest_transmittance) : rest_sum;
    color += transmittance * rest;
    transmittance *= rest_transmittance;
  }
  out_color = vec4(color, 1.0 - transmittance);
}
