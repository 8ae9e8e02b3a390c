#version 450
// Temporal anti-aliasing of one view: the frame blended with its history, fetched where
// the pixel was last frame (the motion vector of the nearest surface around it), filtered
// with a five-tap Catmull-Rom kernel and clipped towards the frame's local colour
// distribution. The share of the frame falls as a pixel stays still.
//   TONEMAP  the view is HDR: colours are blended in the reversible tonemapped space
//            x / (max3(x) + 1), which the history keeps; the view gets them expanded again
//   RESET    the history is discarded: the frame as it is, with a full confidence
layout(location = 0) in vec2 uv;
layout(location = 0) out vec4 out_view_target;
// rgb: the blended colour (tonemapped with TONEMAP); alpha: the history's confidence.
layout(location = 1) out vec4 out_history;

layout(set = 0, binding = 0) uniform texture2D view_target;
layout(set = 0, binding = 1) uniform texture2D history;
// Red and green: UV now − UV last frame.
layout(set = 0, binding = 2) uniform texture2D motion_vectors;
// Reversed: larger is nearer.
layout(set = 0, binding = 3) uniform texture2D depth;
layout(set = 0, binding = 4) uniform sampler nearest_sampler;
layout(set = 0, binding = 5) uniform sampler linear_sampler;

// The frame's share when the history is not trusted, and the smallest share ever used.
const float DEFAULT_HISTORY_BLEND_RATE = 0.1;
const float MIN_HISTORY_BLEND_RATE = 0.015;

float max3(vec3 x) { return max(x.r, max(x.g, x.b)); }

vec3 tonemap(vec3 x) { return x / (max3(x) + 1.0); }
vec3 reverse_tonemap(vec3 x) { return x / (1.0 - max3(x)); }

vec3 rgb_to_ycocg(vec3 c) {
  return vec3(c.r / 4.0 + c.g / 2.0 + c.b / 4.0, c.r / 2.0 - c.b / 2.0, -c.r / 4.0 + c.g / 2.0 - c.b / 4.0);
}

vec3 ycocg_to_rgb(vec3 c) {
  return clamp(vec3(c.x + c.y - c.z, c.x + c.z, c.x - c.y - c.z), vec3(0.0), vec3(1.0));
}

// h moved towards the centre p of the box [a, b] until it lies inside it.
vec3 clip_towards_aabb_center(vec3 h, vec3 a, vec3 b) {
  vec3 p = (a + b) / 2.0;
  vec3 e = (b - a) / 2.0 + 0.00000001;
  vec3 v = h - p;
  float m = max3(abs(v / e));
  return m > 1.0 ? p + v / m : h;
}

vec3 sample_view_target(vec2 at) {
  vec3 c = texture(sampler2D(view_target, nearest_sampler), at).rgb;
#ifdef TONEMAP
  c = tonemap(c);
#endif
  return rgb_to_ycocg(c);
}

vec3 sample_history(float u, float v) { return texture(sampler2D(history, linear_sampler), vec2(u, v)).rgb; }

float depth_at(vec2 at) { return texture(sampler2D(depth, nearest_sampler), at).r; }

void taa() {
  vec2 size = vec2(textureSize(sampler2D(view_target, nearest_sampler), 0));
  vec2 texel = 1.0 / size;

  vec4 sampled = texture(sampler2D(view_target, nearest_sampler), uv);
  vec3 current = sampled.rgb;
#ifdef TONEMAP
  current = tonemap(current);
#endif

#ifndef RESET
  // The motion of the nearest surface among the centre and four diagonal neighbours two
  // texels out; a neighbour wins only when strictly nearer.
  vec2 o = 2.0 * texel;
  vec2 closest_uv = uv;
  float closest_depth = depth_at(uv);
  const vec2 diagonals[4] = vec2[4](vec2(-1.0, 1.0), vec2(1.0, 1.0), vec2(-1.0, -1.0), vec2(1.0, -1.0));
  for (int i = 0; i < 4; ++i) {
    vec2 at = uv + diagonals[i] * o;
    float d = depth_at(at);
    if (d > closest_depth) {
      closest_depth = d;
      closest_uv = at;
    }
  }
  vec2 motion = texture(sampler2D(motion_vectors, nearest_sampler), closest_uv).rg;
  vec2 history_uv = uv - motion;

  // Catmull-Rom over the 4 × 4 texels around the history position, folded into five
  // bilinear taps (the four corner taps left out, the weights not renormalised).
  vec2 q = history_uv * size;
  vec2 c = floor(q - 0.5) + 0.5;
  vec2 f = q - c;
  vec2 w0 = f * (-0.5 + f * (1.0 - 0.5 * f));
  vec2 w1 = 1.0 + f * f * (-2.5 + 1.5 * f);
  vec2 w2 = f * (0.5 + f * (2.0 - 1.5 * f));
  vec2 w3 = f * f * (-0.5 + 0.5 * f);
  vec2 w12 = w1 + w2;
  vec2 p0 = (c - 1.0) * texel;
  vec2 p3 = (c + 2.0) * texel;
  vec2 p12 = (c + w2 / w12) * texel;
  vec3 history_color = sample_history(p12.x, p0.y) * w12.x * w0.y;
  history_color += sample_history(p0.x, p12.y) * w0.x * w12.y;
  history_color += sample_history(p12.x, p12.y) * w12.x * w12.y;
  history_color += sample_history(p3.x, p12.y) * w3.x * w12.y;
  history_color += sample_history(p12.x, p3.y) * w12.x * w3.y;

  // The frame's colour distribution over the 3 × 3 texels around the pixel, in YCoCg.
  vec3 moment_1 = rgb_to_ycocg(current);
  vec3 moment_2 = moment_1 * moment_1;
  for (int y = -1; y <= 1; ++y)
    for (int x = -1; x <= 1; ++x) {
      if (x == 0 && y == 0) continue;
      vec3 s = sample_view_target(uv + vec2(x, y) * texel);
      moment_1 += s;
      moment_2 += s * s;
    }
  vec3 mean = moment_1 / 9.0;
  vec3 sigma = sqrt(max(moment_2 / 9.0 - mean * mean, vec3(0.0)));
  history_color = ycocg_to_rgb(clip_towards_aabb_center(rgb_to_ycocg(history_color), mean - sigma, mean + sigma));

  // Confidence grows by 10 each still frame and restarts at 1 on motion.
  float confidence = texture(sampler2D(history, nearest_sampler), uv).a;
  vec2 pixel_motion = abs(motion) * size;
  if (pixel_motion.x < 0.01 && pixel_motion.y < 0.01) confidence += 10.0;
  else confidence = 1.0;
  float current_share = clamp(1.0 / confidence, MIN_HISTORY_BLEND_RATE, DEFAULT_HISTORY_BLEND_RATE);
  // A history position off the screen has nothing to offer.
  if (any(lessThan(history_uv, vec2(0.0))) || any(greaterThan(history_uv, vec2(1.0)))) {
    current_share = 1.0;
    confidence = 1.0;
  }
  current = history_color * (1.0 - current_share) + current * current_share;
#else
  float confidence = 1.0 / MIN_HISTORY_BLEND_RATE;
#endif

  out_history = vec4(current, confidence);
#ifdef TONEMAP
  current = reverse_tonemap(current);
#endif
  out_view_target = vec4(current, sampled.a);
}
