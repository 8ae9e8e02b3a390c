// What the lighting shaders use of ambient occlusion.
#ifndef SSAO_UTILS_GLSL
#define SSAO_UTILS_GLSL

// Multi-bounce ambient occlusion (Jimenez et al. 2016, "Practical Realtime Strategies for
// Accurate Indirect Occlusion"): light bounced between nearby surfaces of albedo c brightens
// the visibility x: max(x, ((x a + b) x + d) x) per channel with a = 2.0404 c − 0.3324,
// b = −4.7951 c + 0.6417, d = 2.7552 c + 0.6903. Never below the single-bounce visibility.
vec3 ssao_multibounce(float visibility, vec3 base_color) {
  vec3 a = 2.0404 * base_color - 0.3324;
  vec3 b = -4.7951 * base_color + 0.6417;
  vec3 d = 2.7552 * base_color + 0.6903;
  float x = visibility;
  return max(vec3(x), ((x * a + b) * x + d) * x);
}

#endif
