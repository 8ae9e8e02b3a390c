#pragma once

// The environment light of a scene: an HDR image for the prefilter, or a prebaked
// diffuse/specular pair.

#include <map>
#include <optional>
#include <string>

#include "app_framework/image/image.hpp"
#include "velkora_scene_descriptor/visuals/texture.hpp"

namespace render_toolkit::io::texture {

/// The first name (in byte order) of each environment type, and whether the HDR source
/// is used: there is one and not both of the prebaked pair.
struct EnvironmentChoice {
  std::optional<std::string> diff, spec, hdr;
  bool use_hdr = false;
};

/// The choice; logs a warning when an HDR image and a whole prebaked pair are both given.
EnvironmentChoice choose_environment(const std::map<std::string, velkora_scene_descriptor::visuals::Texture>& textures);

/// The prefilter's diffuse target: a 16 × 16 cube of RGBA16 float zeros, one level.
app_framework::image::Image diffuse_env_target();
/// The prefilter's specular target: a 256 × 256 cube of RGBA16 float, five levels, no
/// CPU-side pixels.
app_framework::image::Image specular_env_target();

}  // namespace render_toolkit::io::texture
