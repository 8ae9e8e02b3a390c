#version 450
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_samplerless_texture_functions : require
// The final composition for the deferred lighting pass, per viewport pixel:
//   ssgi  (E · (1 − m) · c + R · (F0 A + B), 1 − R.a)
//   ssao  E.a on surfaces that are not fully metallic, else 1
// with E the denoised indirect diffuse (visibility in alpha), R the denoised reflection
// (coverage in alpha), c the g-buffer's base colour, m its metallic value and (A, B)
// Karis's fit of the environment BRDF at α and n·v. A reflection miss leaves weight 1
// to the lighting pass's own environment specular. Sky gets 0 in both.
#include "ssgi_common.glsl"

layout(local_size_x = 8, local_size_y = 8, local_size_z = 1) in;

layout(set = 0, binding = 0) uniform texture2D depths;
layout(set = 0, binding = 1) uniform texture2D normals;
layout(set = 0, binding = 2) uniform texture2D irradiance_tex;
layout(set = 0, binding = 3) uniform texture2D radiance_tex;
layout(set = 0, binding = 4) uniform utexture2D deferred_prepass_tex;
layout(set = 0, binding = 5, SSGI_RGBA_FORMAT) uniform writeonly image2D ssgi;
layout(set = 0, binding = 6, SSGI_R_FORMAT) uniform writeonly image2D ssao;

const float MIN_N_DOT_V = 0.0001;

// The unit direction from the point at `depth` and `uv` towards the camera.
vec3 direction_to_camera(float depth, vec2 uv) {
  // An orthographic view looks along its view-space z everywhere: the third row of
  // clip_from_world is that axis, scaled.
  if (view.clip_from_view[3].w == 1.0)
    return normalize(vec3(view.clip_from_world[0].z, view.clip_from_world[1].z, view.clip_from_world[2].z));
  return normalize(view.world_position.xyz - screen_point_to_world(depth, uv));
}

void upsample() {
  const ivec2 p = ivec2(gl_GlobalInvocationID.xy);
  if (any(greaterThanEqual(p, ivec2(ssgiSettings.viewport_size.xy)))) return;
  const float depth = texelFetch(depths, p, 0).r;
  if (depth <= 0.0) {
    imageStore(ssgi, p, vec4(0.0));
    imageStore(ssao, p, vec4(0.0));
    return;
  }
  const GBufferSample g = unpack_gbuffer(texelFetch(deferred_prepass_tex, p, 0));
  const float dielectric = 1.0 - g.metallic;
  const vec4 E = texelFetch(irradiance_tex, p, 0);
  const vec4 R = texelFetch(radiance_tex, p, 0);

  const vec3 N = texelFetch(normals, p, 0).xyz * 2.0 - 1.0;
  const float NoV = max(dot(N, direction_to_camera(depth, viewport_uv(vec2(p)))), MIN_N_DOT_V);
  const float roughness = perceptual_roughness_to_roughness(g.perceptual_roughness);
  const vec3 f0 = specular_f0(g.base_color, g.metallic, g.reflectance);
  // Evaluated at α (the squared roughness), as the reflections were traced.
  const vec2 AB = env_brdf_approx(roughness, NoV);
  const vec3 reflection = R.rgb * (f0 * AB.x + AB.y);

  imageStore(ssgi, p, vec4(E.rgb * dielectric * g.base_color + reflection, 1.0 - R.a));
  imageStore(ssao, p, vec4(dielectric > 0.0 ? E.a : 1.0));
}
