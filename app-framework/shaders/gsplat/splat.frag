#version 450
// The Gaussian falloff of a splat, α = opacity · exp(−½·dᵀΣ'⁻¹d) with d the offset from
// its centre in pixels, written premultiplied (c·α, α).

layout(location = 0) in vec2 offset_px;
layout(location = 1) flat in vec3 conic;
layout(location = 2) flat in vec4 colour_opacity;
layout(location = 0) out vec4 colour;

void splat_fragment() {
  const vec2 d = offset_px;
  const float power = -0.5 * (conic.x * d.x * d.x + 2.0 * conic.y * d.x * d.y + conic.z * d.y * d.y);
  const float alpha = min(1.0, colour_opacity.a * exp(power));
  if (alpha < 1.0 / 255.0) discard;
  colour = vec4(colour_opacity.rgb * alpha, alpha);
}
