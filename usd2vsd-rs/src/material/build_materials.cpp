/*
 * Converts the scene's materials into render materials and textures in two passes. The first
 * records physics materials and material keys and collects the distinct shaders with their remote
 * texture URLs. Those URLs are then handed over together for prefetching, and the second pass
 * builds one render material per collected shader, filling it from the shader's own values first
 * and from its MDL source otherwise. An error in the second pass leaves the materials finished
 * before it in the graph.
 */
#include "usd2vsd_rs/material/build_materials.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <system_error>

#include <fmt/format.h>

#include "tarven_log/log.hpp"
#include "tarven_utils/utf8.hpp"
#include "usd2vsd_rs/mdl/mdl.hpp"
#include "usd2vsd_rs/remote/remote.hpp"

namespace usd2vsd_rs::material {

namespace fs = std::filesystem;
namespace visuals = velkora_scene_descriptor::visuals;
using velkora_usd_scene::MessageError;
using velkora_usd_scene::UsdMaterial;
using velkora_usd_scene::UsdShader;

namespace {

constexpr std::string_view kTarget = "usd2vsd_rs::material";

bool is_remote(std::string_view path) { return path.starts_with("http://") || path.starts_with("https://"); }

/// A colour the render material can hold: each component clamped to [0, 1]; one that is
/// not a number gives the default grey.
visuals::Color material_color(const std::array<float, 3>& rgb) {
  // std::clamp hands NaN back unchanged, so it has to be caught first. Infinities are clamped like
  // other values: (1.5, −0.2, 0.5) becomes (1, 0, 0.5).
  if (std::ranges::any_of(rgb, [](float c) { return std::isnan(c); })) return visuals::Material{}.color;
  return visuals::Color{{std::clamp(rgb[0], 0.0f, 1.0f), std::clamp(rgb[1], 0.0f, 1.0f),
                         std::clamp(rgb[2], 0.0f, 1.0f), 1.0f}};
}

/// (texture key, local file) of the shader's texture; none when it has none or its file
/// is missing (logged) or could not be downloaded.
using TextureFile = std::optional<std::pair<std::string, fs::path>>;

std::expected<TextureFile, MessageError> shader_texture(
    const UsdShader& shader, const std::optional<mdl::MdlMaterial>& mdl,
    const std::map<std::string, std::optional<fs::path>>& prefetched) {
  if (!shader.diffuse_texture) {
    // The MDL texture counts only when the shader names none itself. get_if gives null when the
    // variant holds something other than a path, such as TextureWithoutFile.
    const auto* file = mdl ? std::get_if<fs::path>(&mdl->diffuse_texture) : nullptr;
    if (!file) return std::nullopt;
    std::string text = tarven_utils::text::utf8_lossy(file->native());
    return std::pair{text, fs::path(text)};
  }
  const auto& asset = *shader.diffuse_texture;
  if (is_remote(asset.authored_path)) {
    std::optional<fs::path> local;
    // An entry without a path is taken as the answer, so a URL that prefetching could not deliver
    // is not tried again here.
    if (auto found = prefetched.find(asset.authored_path); found != prefetched.end())
      local = found->second;
    else
      local = remote::resolve_asset_path(asset.authored_path);
    if (!local) return std::nullopt;
    return std::pair{asset.authored_path, std::move(*local)};
  }
  const fs::path file(asset.resolved_path ? *asset.resolved_path : asset.identifier);
  std::error_code ec;
  // A status error, such as a denied directory, is treated like a missing file: the material is
  // still built, only without a texture. Once the file is known to exist, failing to canonicalise
  // it is an error that ends the conversion.
  if (!fs::exists(fs::status(file, ec)) || ec) {
    TARVEN_LOG_WARN(kTarget, "Missing local USD texture asset {}", asset.authored_path);
    return std::nullopt;
  }
  fs::path canonical = fs::canonical(file, ec);
  if (ec)
    return std::unexpected(
        MessageError{fmt::format("cannot canonicalize USD texture asset {}: {}", file.string(), ec.message())});
  return std::pair{asset.authored_path, std::move(canonical)};
}

// The shader's own colour wins over the MDL one, and the default colour is used when neither is
// set.
visuals::Color shader_color(const UsdShader& shader, const std::optional<mdl::MdlMaterial>& mdl) {
  if (shader.diffuse_color) {
    const auto& c = *shader.diffuse_color;
    return material_color({static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2])});
  }
  if (mdl && mdl->diffuse_color) return material_color(*mdl->diffuse_color);
  return visuals::Material{}.color;
}

}  // namespace

std::pair<std::string, visuals::Texture> build_file_texture(std::string key, const fs::path& local_path) {
  visuals::Texture texture;
  // The name is a copy because the key itself is moved into the returned pair.
  texture.name = key;
  texture.source = visuals::TextureFile{local_path};
  texture.type_ = visuals::TextureType::D2;
  texture.color_space = visuals::ColorSpace::Srgb;
  texture.gen_mipmaps = false;
  texture.compress = false;
  return {std::move(key), std::move(texture)};
}

std::expected<void, MessageError> build_materials(std::vector<UsdMaterial> materials, graph::SceneGraph& graph) {
  // Sorting has to come before the first pass, which keeps pointers to shaders owned by these
  // elements. The vector must not change again until the second pass is done.
  std::ranges::stable_sort(materials, {}, &UsdMaterial::path);

  // First pass: the maps, and the shaders to convert, each once.
  std::vector<std::pair<std::string, const UsdShader*>> pending;
  std::set<std::string> taken;
  std::set<std::string> remote_urls;
  for (const UsdMaterial& material : materials) {
    // Handled before the shader checks, so a material with physics but no usable shader still
    // keeps its physics.
    if (material.physics) graph.physics_materials.insert_or_assign(material.path, *material.physics);
    if (!material.surface_shader) continue;
    const UsdShader& shader = *material.surface_shader;
    if (!shader.id && !shader.mdl_sub_identifier) continue;
    std::string key = fmt::format(".#{}", shader.path);
    // Recorded before the duplicate check, so materials that share a shader all point at the same
    // render material. A shader at /Looks/Steel/Shader gets the key ".#/Looks/Steel/Shader".
    graph.material_keys.insert_or_assign(material.path, key);
    // Shaders already converted by an earlier call, or already taken in this one, stop here,
    // before their texture URL would be queued for download.
    if (graph.assets.materials.contains(key) || !taken.insert(key).second) continue;
    if (shader.diffuse_texture && is_remote(shader.diffuse_texture->authored_path))
      remote_urls.insert(shader.diffuse_texture->authored_path);
    pending.emplace_back(std::move(key), &shader);
  }

  const auto prefetched = remote::prefetch_assets(remote_urls);

  // Second pass: one render material (and maybe a texture) per shader.
  for (const auto& [key, shader] : pending) {
    auto mdl = mdl::material_for_shader(*shader);
    if (!mdl) return std::unexpected(mdl.error());
    auto texture = shader_texture(*shader, *mdl, prefetched);
    if (!texture) return std::unexpected(texture.error());
    visuals::Material made;
    made.name = key;
    made.color = shader_color(*shader, *mdl);
    if (*texture) {
      auto [texture_key, built] = build_file_texture((*texture)->first, (*texture)->second);
      // The name must be copied before the next line moves the key away.
      made.texture_name = texture_key;
      graph.assets.textures.insert_or_assign(std::move(texture_key), std::move(built));
    }
    graph.assets.materials.insert_or_assign(key, std::move(made));
  }
  return {};
}

}  // namespace usd2vsd_rs::material
