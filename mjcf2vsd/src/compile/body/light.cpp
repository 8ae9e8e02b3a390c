/*
 * Converts a parsed light into its scene descriptor form. The kind of light is settled first
 * because it decides the brightness formula and which further parameters apply, and the tracking
 * mode is mapped separately. Unsupported tracking modes log a warning and fall back to a near
 * equivalent. The conversion has no error result of its own; a missing target body goes to fault.
 */
#include "mjcf2vsd/compile/body/light.hpp"

#include <tarven_utils/fault.hpp>
#include <tarven_utils/float_ops.hpp>
#include <tarven_utils/plain_log.hpp>

#include <numbers>

namespace mjcf2vsd::compile::body::light {

namespace {
namespace vsd = velkora_scene_descriptor;
using mjcf_parser::model::LightType;
using mjcf_parser::model::TrackMode;

constexpr std::string_view TARGET = "mjcf2vsd::compile::body::light";

// The target is needed only by the modes that aim at a body, so it is checked here and not for
// each light.
vsd::visuals::TrackMode target_body(const std::optional<std::string>& target) {
  if (!target) tarven_utils::fault("target body is required");
  return vsd::visuals::TrackTargetBody{*target};
}

// A written non-zero intensity is the illuminance of a directional light and 1/(4π) of a
// spot or point light's flux; otherwise the brightness falls with the constant attenuation
// term a0: 10000/a0 (directional) or 1000000/a0.
float brightness(const mjcf_parser::model::Light& light, bool directional) {
  // Zero is treated like an unset intensity and so falls through to the attenuation rule; it does
  // not switch the light off. An intensity of 100 stays 100 for a directional light and becomes
  // about 1256.6 for a spot or point light.
  if (light.intensity && *light.intensity != 0.0f) {
    return directional ? *light.intensity : 4.0f * std::numbers::pi_v<float> * *light.intensity;
  }
  // The floor keeps a zero constant term from dividing by zero and caps the scale at about 100000.
  // A constant term of 2 gives a scale of 0.5, which is 5000 for a directional light and 500000
  // otherwise.
  const float scale = light.attenuation ? 1.0f / tarven_utils::fmax((*light.attenuation)[0], 0.00001f) : 1.0f;
  return scale * (directional ? 10000.0f : 1000000.0f);
}

vsd::visuals::LightType light_type(const mjcf_parser::model::Light& light) {
  // Either attribute is enough, and the flag beats the type: directional="true" together with type
  // point yields a directional light.
  const bool directional = light.directional.value_or(false) || light.light_type == LightType::directional;
  const float b = brightness(light, directional);
  if (directional) return vsd::visuals::DirectionalLight{{b}};
  if (light.light_type == LightType::point) {
    return vsd::visuals::PointLight{
        {b, light.bulbradius.value_or(0.02f), light.range.value_or(10.0f), light.nearz.value_or(0.1f)}};
  }
  // Reached for all remaining types, including an unset one, so spot is the default kind.
  return vsd::visuals::SpotLight{{b, light.cutoff.value_or(45.0f), light.innerangle.value_or(35.0f),
                                  light.range.value_or(10.0f), light.nearz.value_or(0.1f)}};
}

Eigen::Vector3f vector3(const std::optional<std::array<float, 3>>& value, const Eigen::Vector3f& fallback) {
  return value ? Eigen::Vector3f((*value)[0], (*value)[1], (*value)[2]) : fallback;
}

}  // namespace

// The fallthroughs after the warnings implement the fallback, so each unsupported mode must stay
// directly above the one that replaces it. An unset mode means fixed, and the target is then
// ignored.
vsd::visuals::TrackMode get_track_mode(std::optional<TrackMode> mode, const std::optional<std::string>& target) {
  switch (mode.value_or(TrackMode::fixed)) {
    case TrackMode::fixed: break;
    case TrackMode::trackcom:
      tarven_utils::plain_log::warn(TARGET,
                                    [] { return std::string("TrackCom not supported yet. falling back to Track"); });
      [[fallthrough]];
    case TrackMode::track: return vsd::visuals::TrackTrack{};
    case TrackMode::targetbodycom:
      tarven_utils::plain_log::warn(
          TARGET, [] { return std::string("TargetBodyCom not supported yet. falling back to TargetBody"); });
      [[fallthrough]];
    case TrackMode::targetbody: return target_body(target);
  }
  return vsd::visuals::TrackFixed{};
}

common::Result<vsd::visuals::Light> compile(mjcf_parser::model::Light light, const context::CompileOptions&) {
  vsd::visuals::Light out;
  out.type_ = light_type(light);
  out.mode = get_track_mode(light.mode, light.target);
  out.name = std::move(light.name);
  out.position = vector3(light.pos, Eigen::Vector3f::Zero());
  // A light without a direction points straight down. A written direction is stored as given,
  // without being normalized.
  out.direction = vector3(light.dir, Eigen::Vector3f(0.0f, 0.0f, -1.0f));
  out.cast_shadows = light.castshadow.value_or(true);
  out.color = light.diffuse.value_or(std::array<float, 3>{0.7f, 0.7f, 0.7f});
  return out;
}

}  // namespace mjcf2vsd::compile::body::light
