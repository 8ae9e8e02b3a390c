#version 450
// A disc inside the sprite (r² = |sprite|² ≤ 1), slightly brighter at its centre and with
// a soft rim:  rgb · (0.82 + 0.28 · (1 − smoothstep(0, 0.22, r²))),
//              alpha · (1 − smoothstep(0.82, 1, r²)).
layout(location = 0) in vec2 sprite;
layout(location = 1) in vec4 point_color;
layout(location = 0) out vec4 out_color;

void fragment() {
  float r2 = dot(sprite, sprite);
  if (r2 > 1.0) discard;
  float edge = 1.0 - smoothstep(0.82, 1.0, r2);
  float core = 1.0 - smoothstep(0.0, 0.22, r2);
  out_color = vec4(point_color.rgb * (0.82 + core * 0.28), point_color.a * edge);
}
