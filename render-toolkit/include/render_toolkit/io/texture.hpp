#pragma once

// Texture loading: a scene's texture catalogue becomes GPU images. Image files go to the
// asset server (PNG and JPEG through MipTextureLoader, KTX2 and HDR through the engine's
// image loader) and arrive later; gradient, checker and flat textures are rasterised on
// the spot (sky cubes too); dynamic textures get writable images, one tile per instance
// in an atlas when asked; and the environment light is chosen: an HDR image the
// prefilter turns into diffuse and specular cubes, or a prebaked diffuse/specular pair.
//
// Reserved names in `handles`: "skybox" (the sky cube), "diff_env_map" and "spec_env_map"
// (the environment maps). Problems are logged under "render_toolkit::io::texture" and
// the texture is skipped; loading goes on.

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "app_framework/asset/asset_path.hpp"
#include "app_framework/asset/asset_server.hpp"
#include "app_framework/image/image.hpp"
#include "render_toolkit/env_prefilter/pending_env_entry.hpp"
#include "render_toolkit/io/dynamic_texture.hpp"
#include "velkora_scene_descriptor/visuals/texture.hpp"

namespace render_toolkit::io::texture {

using velkora_scene_descriptor::visuals::Texture;
using velkora_scene_descriptor::visuals::TextureType;

struct TextureHandle {
  app_framework::asset::Handle<app_framework::image::Image> image;
  TextureType type = TextureType::D2;
};

struct LoadedTextures {
  std::map<std::string, TextureHandle> handles;
  std::map<std::string, DynamicTextureEntry> dynamic_textures;
  std::optional<env_prefilter::PendingEnvEntry> pending_env;
};

/// Loads the catalogue, in its (byte) order of names; a name already in `handles` is
/// skipped, so a texture named after a reserved name that is taken is left out. File
/// paths are joined to `base_path`'s folder (an absolute path replaces it), normalised
/// lexically and read from `base_path`'s source. `instance_count` is the number of scene
/// instances that dynamic textures with one tile per instance are laid out for.
LoadedTextures load_textures(const std::map<std::string, Texture>& textures,
                             app_framework::asset::AssetServer& asset_server,
                             const app_framework::asset::AssetPath& base_path, std::uint32_t instance_count);

}  // namespace render_toolkit::io::texture
