/*
 * Turns the asset sections of a parsed model into scene specs plus a table of nested models that
 * the body tree can attach later. The overload taking sections walks them in order and hands each
 * element to the mesh or material overload, a shared converter or the attach compiler. Mesh,
 * material, height field and nested model errors end the walk and go back to the caller, while a
 * texture that does not convert is passed over. Apart from meshes, entries are stored with
 * insert_or_assign, so a later entry replaces an earlier one under the same key.
 */
#include "mjcf2vsd/compile/assets.hpp"

#include <fmt/core.h>

#include "mjcf2vsd/common/texture.hpp"
#include "mjcf_parser/elements/asset_data.hpp"
#include "tarven_utils/fault.hpp"

namespace mjcf2vsd::compile::assets {

namespace vsd = velkora_scene_descriptor;
namespace visuals = velkora_scene_descriptor::visuals;
namespace mesh_ns = velkora_scene_descriptor::mesh;
namespace model = mjcf_parser::model;
using common::LoadError;
using common::Result;

namespace {

LoadError parse_error(const mjcf_parser::ParseError& error) { return LoadError{LoadError::Parse{error.message()}}; }

// Packs a flat list into N-vectors. The bound i + N <= size drops an incomplete tail: 7 floats
// with N = 3 give the groups starting at 0 and 3, and the seventh value is left out. An empty list
// gives an empty result.
template <class T, int N>
std::vector<Eigen::Matrix<T, N, 1>> grouped(const std::vector<T>& values) {
  std::vector<Eigen::Matrix<T, N, 1>> out;
  for (std::size_t i = 0; i + N <= values.size(); i += N) out.emplace_back(Eigen::Map<const Eigen::Matrix<T, N, 1>>(&values[i]));
  return out;
}

Result<mesh_ns::MeshSource> mesh_source(const model::Mesh& mesh) {
  // A file reference wins: inline arrays are neither parsed nor checked when one is given.
  if (mesh.file) return mesh_ns::MeshPath{*mesh.file, {}};
  auto vertex = model::parse_vertex(mesh);
  if (!vertex) return std::unexpected(parse_error(vertex.error()));
  // The outer result tells whether parsing worked, the inner optional whether the attribute was
  // there. Vertices are the one inline array that must be present; texcoord, face and normal may
  // be missing and then leave their MeshData member as constructed.
  if (!*vertex) return std::unexpected(LoadError{LoadError::Parse{"mesh should have vertices or file"}});
  auto texcoord = model::parse_texcoord(mesh);
  if (!texcoord) return std::unexpected(parse_error(texcoord.error()));
  auto face = model::parse_face(mesh);
  if (!face) return std::unexpected(parse_error(face.error()));
  auto normal = model::parse_normal(mesh);
  if (!normal) return std::unexpected(parse_error(normal.error()));

  mesh_ns::MeshData data;
  data.vertices = grouped<float, 3>(**vertex);
  if (*texcoord) data.texcoord = grouped<float, 2>(**texcoord);
  if (*face) data.triangles = grouped<std::uint32_t, 3>(**face);
  if (*normal) data.normal = grouped<float, 3>(**normal);
  data.name = mesh.name.value_or(model::file_stem(mesh));
  return mesh_ns::MeshBuffer{std::move(data)};
}

// Rgb and Unknown leave the switch and end up as Rgb, so an unknown role is not an error.
visuals::MaterialRole role(model::MaterialRole role) {
  switch (role) {
    case model::MaterialRole::Normal: return visuals::MaterialRole::Normal;
    case model::MaterialRole::Orm: return visuals::MaterialRole::Orm;
    case model::MaterialRole::Emissive: return visuals::MaterialRole::Emissive;
    case model::MaterialRole::Rgba: return visuals::MaterialRole::Rgba;
    case model::MaterialRole::DetailNormal: return visuals::MaterialRole::DetailNormal;
    case model::MaterialRole::Rgb:
    case model::MaterialRole::Unknown: break;
  }
  return visuals::MaterialRole::Rgb;
}

}  // namespace

Result<mesh_ns::MeshAsset> compile(const model::Mesh& mesh) {
  auto source = mesh_source(mesh);
  if (!source) return std::unexpected(std::move(source.error()));
  mesh_ns::MeshAsset asset{std::move(*source), {}, mesh_ns::MeshCollisionCookPolicy::Default};
  if (mesh.refpos) asset.transform.position = Eigen::Vector3f(mesh.refpos->data());
  if (mesh.refquat) {
    const auto& q = *mesh.refquat;  // w, x, y, z
    // Eigen's constructor takes w first, but coeffs() holds x, y, z, w. The division further down
    // works on that stored order and goes back through the constructor for a coefficient vector,
    // so nothing is swapped. A refquat of 2 0 0 0 has norm 2 and becomes the identity.
    const Eigen::Quaternionf rotation(q[0], q[1], q[2], q[3]);
    const float norm = rotation.norm();
    // Written as a negated comparison so that a NaN norm is rejected too; a test for norm <= 0
    // would let it through to the division.
    if (!(norm > 0.0f)) {
      return std::unexpected(common::compile_error(fmt::format("refquat must not have zero length {}", mesh.info)));
    }
    asset.transform.rotation = Eigen::Quaternionf(rotation.coeffs() / norm);
  }
  if (mesh.scale) asset.transform.scale = Eigen::Vector3f(mesh.scale->data());
  if (mesh.acd.value_or(false)) asset.collision_cooking = mesh_ns::MeshCollisionCookPolicy::ConvexDecomposition;
  return asset;
}

Result<visuals::Material> compile(const model::Material& material) {
  // The name is mandatory because the caller stores the material under it. Its absence goes to
  // fault, not into the returned Result.
  if (!material.name) tarven_utils::fault("missing name for material element");
  visuals::Material out;
  out.name = *material.name;
  // An unset rgba means opaque white and an unset emission means zeros. Both pass the same colour
  // check, and a failure of either one ends the material.
  auto color = common::checked_color(material.rgba.value_or(std::array<float, 4>{1, 1, 1, 1}), material.info);
  if (!color) return std::unexpected(std::move(color.error()));
  out.color = *color;
  auto emissive = common::checked_color(material.emission.value_or(std::array<float, 4>{0, 0, 0, 0}), material.info);
  if (!emissive) return std::unexpected(std::move(emissive.error()));
  out.emissive = *emissive;
  out.emissive_intensity = material.emissionintensity.value_or(0.0f);
  out.texture_name = material.texture;
  out.tex_repeat = material.tex_repeat.value_or(std::array<float, 2>{1, 1});
  out.tex_uniform = material.tex_uniform.value_or(false);
  out.reflectance = material.reflectance.value_or(0.0f);
  out.metallic = material.metallic.value_or(0.0f);
  out.roughness = material.roughness.value_or(0.0f);
  for (const auto& layer : material.layers) out.layers.push_back({layer.texture, role(layer.role)});
  // Blending depends on the written alpha alone: rgba 1 1 1 0.5 blends, while an alpha of 1 or no
  // rgba at all stays opaque.
  out.alpha_mode = (material.rgba && (*material.rgba)[3] < 1.0f) ? visuals::AlphaMode{visuals::AlphaBlend{}}
                                                                 : visuals::AlphaMode{visuals::AlphaOpaque{}};
  if (material.detail_para) {
    // The first two values are the repeat and the third is the strength: 4 4 0.5 gives repeat {4,
    // 4} and strength 0.5.
    out.detail_repeat = {(*material.detail_para)[0], (*material.detail_para)[1]};
    out.detail_strength = (*material.detail_para)[2];
  } else {
    out.detail_repeat = {1.0f, 1.0f};
    out.detail_strength = 1.0f;
  }
  // The renderer's bias is unsigned; a negative one means no bias.
  out.depth_bias = static_cast<std::uint32_t>(std::max(material.depth_bias.value_or(0), 0));
  out.cast_shadow = material.castshadow.value_or(true);
  return out;
}

Result<std::pair<vsd::assets::AssetSpecs, context::AttachModels>> compile(
    const std::vector<model::Asset>& sections, const context::WorldContext& context,
    const body::attach::ModelFileCompiler& compile_file) {
  vsd::assets::AssetSpecs specs;
  context::AttachModels models;
  for (const auto& section : sections) {
    for (const auto& mesh : section.meshes) {
      // Compiled before the name is looked at, so a mesh that fails to compile ends the whole walk
      // even if it has no name.
      auto asset = compile(mesh);
      if (!asset) return std::unexpected(std::move(asset.error()));
      auto name = mesh.name.value_or(model::file_stem(mesh));
      // No geom can refer to a mesh without a name; several of them are allowed.
      if (name.empty()) continue;
      if (auto added = specs.add_mesh(std::move(name), std::move(*asset)); !added) tarven_utils::fault(added.error());
    }
    for (const auto& texture : section.textures) {
      auto converted = common::convert(texture, context.options);
      if (!converted) continue;
      // Copied out first, because the name is still needed as the key when the texture itself is
      // moved into the map. A skybox texture also records its name in specs.skybox, so with
      // several of them the last one in section order is used.
      const auto name = converted->name.value_or("");
      if (converted->type_ == visuals::TextureType::Skybox) specs.skybox = name;
      specs.textures.insert_or_assign(name, std::move(*converted));
    }
    for (const auto& material : section.materials) {
      auto converted = compile(material);
      if (!converted) return std::unexpected(std::move(converted.error()));
      specs.materials.insert_or_assign(converted->name, std::move(*converted));
    }
    for (const auto& field : section.hfields) {
      auto converted = common::convert(field);
      if (!converted) return std::unexpected(std::move(converted.error()));
      specs.hfields.insert_or_assign(model::name(field), std::move(*converted));
    }
    for (const auto& cloud : section.gaussian_clouds) {
      specs.gaussian_clouds.insert_or_assign(
          cloud.name, vsd::gaussian_splat::GaussianCloudSpec{{cloud.file, cloud.content_type}});
    }
    for (const auto& asset_model : section.models) {
      // Nested files are compiled in full here through the callback. The pair that comes back
      // holds the key that an attach element looks up and the world stored under it.
      auto compiled = body::attach::compile(asset_model, context, compile_file);
      if (!compiled) return std::unexpected(std::move(compiled.error()));
      models.insert_or_assign(std::move(compiled->first), std::move(compiled->second));
    }
  }
  return std::pair{std::move(specs), std::move(models)};
}

}  // namespace mjcf2vsd::compile::assets
