// Lighting of a surface point by the view's lights, environment and ambient light, and
// the processing after lighting: fog, tonemapping and deband dither.
#ifndef PBR_LIGHTING_GLSL
#define PBR_LIGHTING_GLSL

#include "mesh_view_bindings.glsl"
#include "pbr_functions.glsl"
#include "shadows.glsl"

struct PbrInput {
  vec3 base_color;
  float alpha;
  vec3 emissive;
  float perceptual_roughness;
  float metallic;
  float reflectance;
  vec3 occlusion;             // diffuse occlusion of ambient and environment light, per channel
  float specular_occlusion;   // of their specular part
  vec3 world_position;
  vec3 world_normal;
  vec3 view_direction;  // from the point to the eye
  bool receives_shadows;
};

// Window of a point light's range: (saturate(1 − (d²/range²)²))² (falls to 0 at range).
float range_attenuation(float distance_squared, float inverse_range_squared) {
  float f = distance_squared * inverse_range_squared;
  float w = clamp(1.0 - f * f, 0.0, 1.0);
  return w * w;
}

vec3 pbr_lighting(PbrInput s) {
  float exposure = view_settings.exposure.x;
  vec3 n = s.world_normal;
  vec3 v = s.view_direction;
  float roughness = perceptual_roughness_to_roughness(s.perceptual_roughness);
  vec3 diffuse_color = s.base_color * (1.0 - s.metallic);
  vec3 f0 = specular_f0(s.base_color, s.metallic, s.reflectance);
  vec3 color = vec3(0.0);
  for (uint i = 0u; i < lights.counts.x; ++i) {
    DirectionalLight light = lights.directional[i];
    float shadow = s.receives_shadows ? directional_shadow(i, s.world_position, n, light.direction_to_light.xyz) : 1.0;
    color += light_brdf(n, v, light.direction_to_light.xyz, diffuse_color, f0, roughness) * light.color.rgb * shadow;
  }
  for (uint i = 0u; i < lights.counts.y; ++i) {
    PointLight light = lights.point[i];
    vec3 to_light = light.position_radius.xyz - s.world_position;
    float d2 = max(dot(to_light, to_light), 1e-8);
    vec3 l = to_light * inversesqrt(d2);
    float attenuation = range_attenuation(d2, light.color_inverse_square_range.a) / d2;
    // Spot cone: saturate(cos θ · scale + offset)², with θ from the spot's direction.
    float spot = clamp(dot(-l, light.spot_direction.xyz) * light.spot_scale_offset.x + light.spot_scale_offset.y, 0.0, 1.0);
    float shadow = s.receives_shadows ? local_shadow(i, s.world_position, n, light.position_radius.xyz) : 1.0;
    color += light_brdf(n, v, l, diffuse_color, f0, roughness) * light.color_inverse_square_range.rgb * attenuation *
             spot * spot * shadow;
  }
  float NoV = max(dot(n, v), 1e-4);
  vec2 brdf = env_brdf_approx(s.perceptual_roughness, NoV);
  float f90 = clamp(dot(f0, vec3(50.0 * 0.33)), 0.0, 1.0);
  vec3 specular_ambient = f0 * brdf.x + f90 * brdf.y;
  color += (diffuse_color * s.occlusion + specular_ambient * s.specular_occlusion) * lights.ambient_color.rgb;
  if (view_settings.environment.z > 0.0) {
    vec3 r = reflect(-v, n);
    vec3 n_env = (view_settings.environment_from_world * vec4(n, 0.0)).xyz;
    vec3 r_env = (view_settings.environment_from_world * vec4(r, 0.0)).xyz;
    float lod = s.perceptual_roughness * max(view_settings.environment.y - 1.0, 0.0);
    vec3 irradiance = texture(samplerCube(environment_diffuse, environment_sampler), n_env).rgb;
    vec3 radiance = textureLod(samplerCube(environment_specular, environment_sampler), r_env, lod).rgb;
    color += (diffuse_color * irradiance * s.occlusion + specular_ambient * radiance * s.specular_occlusion) *
             view_settings.environment.x;
  }
  return color * exposure + s.emissive * exposure;
}

// Fog over distance d from the eye; `toward_light` weights the directional-light tint.
vec3 apply_fog(vec3 color, vec3 world_position) {
  uint falloff = view_settings.modes.x;
  if (falloff == FOG_OFF) return color;
  vec3 eye_to_point = world_position - view.world_position.xyz;
  float d = length(eye_to_point);
  float f;
  if (falloff == FOG_LINEAR) {
    f = clamp((d - view_settings.fog_params.x) / (view_settings.fog_params.y - view_settings.fog_params.x), 0.0, 1.0);
  } else if (falloff == FOG_EXPONENTIAL) {
    f = 1.0 - exp(-d * view_settings.fog_params.x);
  } else {
    float k = d * view_settings.fog_params.x;
    f = 1.0 - exp(-k * k);
  }
  vec3 fog = view_settings.fog_color.rgb;
  if (view_settings.fog_directional_light_color.a > 0.0 && lights.counts.x > 0u) {
    float toward = max(dot(eye_to_point / max(d, 1e-8), lights.directional[0].direction_to_light.xyz), 0.0);
    fog = mix(fog, view_settings.fog_directional_light_color.rgb,
              view_settings.fog_directional_light_color.a * pow(toward, view_settings.fog_params.w));
  }
  return mix(color, fog, f * view_settings.fog_color.a);
}

// Narkowicz's / Hill's fit of the ACES reference transform (input matrix, RRT+ODT
// rational fit, output matrix), in linear sRGB primaries.
vec3 tonemap_aces_fitted(vec3 color) {
  const mat3 input_matrix = mat3(0.59719, 0.07600, 0.02840, 0.35458, 0.90834, 0.13383, 0.04823, 0.01566, 0.83777);
  const mat3 output_matrix = mat3(1.60475, -0.10208, -0.00327, -0.53108, 1.10813, -0.07276, -0.07367, -0.00605, 1.07602);
  vec3 v = input_matrix * color;
  vec3 a = v * (v + 0.0245786) - 0.000090537;
  vec3 b = v * (0.983729 * v + 0.4329510) + 0.238081;
  return clamp(output_matrix * (a / b), 0.0, 1.0);
}

vec3 tonemap(vec3 color, uint method) {
  if (method == TONEMAP_ACES_FITTED) return tonemap_aces_fitted(color);
  return color;
}

// ±½ of an 8-bit step from an interleaved-gradient pattern, breaking up banding.
vec3 deband_dither(vec2 frag_coord) {
  float noise = fract(52.9829189 * fract(dot(frag_coord, vec2(0.06711056, 0.00583715))));
  return vec3((noise - 0.5) / 255.0);
}

// Tonemapping and dither for a view that is not HDR (an HDR view tonemaps in its own pass).
vec4 post_lighting(vec4 color, vec2 frag_coord) {
  if (view_settings.modes.w != 0u) return color;
  vec3 c = tonemap(color.rgb, view_settings.modes.y);
  if (view_settings.modes.z != 0u) c += deband_dither(frag_coord);
  return vec4(c, color.a);
}

#endif
