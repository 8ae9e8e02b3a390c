/*
 * Finds the skybox and environment-map images among the named textures by fixed names, and gives
 * the quarter turn about X. A missing texture yields nullopt, not a fault.
 */
#include "tarvenapp/visual/spawn_visuals.hpp"

#include "tarven_log/log.hpp"

namespace tarvenapp::visual {

// Eigen's constructor takes w first, so the leading 0.7071 is the cosine and the second the x
// part.
Eigen::Quaternionf quarter_turn_x() {
  // (x, y, z, w) = (sin 45°, 0, 0, cos 45°): the mesh's +Y goes to +Z.
  return Eigen::Quaternionf(0.70710677f, 0.70710677f, 0.0f, 0.0f);
}

std::optional<ImageHandle> get_skybox_tex(const NamedTextures& named_textures) {
  const auto found = named_textures.find("skybox");
  if (found == named_textures.end()) return std::nullopt;
  if (found->second.type != render_toolkit::io::texture::TextureType::Skybox) {
    TARVEN_LOG_WARN("tarvenapp::visual", "warning: try to assign a non-skybox image to camera skybox rendering");
    return std::nullopt;
  }
  return found->second.image;
}

std::optional<camera::EnvironmentMapSource> get_envmap_tex(const NamedTextures& named_textures) {
  const auto diffuse = named_textures.find("diff_env_map");
  const auto specular = named_textures.find("spec_env_map");
  // Both maps are needed: a diffuse map without a specular one counts as none.
  if (diffuse == named_textures.end() || specular == named_textures.end()) return std::nullopt;
  return camera::EnvironmentMapSource{diffuse->second.image, specular->second.image};
}

}  // namespace tarvenapp::visual
