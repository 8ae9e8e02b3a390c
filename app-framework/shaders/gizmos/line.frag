#version 450
// A gizmo line's colour (linear RGBA, blended over the view), its line style's gaps cut out.
layout(push_constant) uniform Line {
  float width;
  float depth_bias;
  uint style;  // 0 solid, 1 dotted, 2 dashed
  float gap_scale;
  float line_scale;
} line;

layout(location = 0) in vec4 vertex_color;
layout(location = 1) noperspective in float along;
layout(location = 2) flat in float drawn_width;
layout(location = 0) out vec4 color;

void line_fragment() {
  // Dotted: on for one width, off for one. Dashed: on for line_scale widths, off for gap_scale.
  if (line.style == 1u && mod(along, 2.0 * drawn_width) >= drawn_width) discard;
  if (line.style == 2u &&
      mod(along, (line.gap_scale + line.line_scale) * drawn_width) >= line.line_scale * drawn_width)
    discard;
  color = vertex_color;
}
