/*
 * Plain records for what an asset element can contain, each paired with an mjcf_declaration
 * overload that ties XML names to member pointers. The overload is chosen by record type, so a new
 * member needs a key beside it to be read. Asset gathers the records into one list per kind, and
 * Material nests its Layer items. Optional members keep an omitted attribute apart from a written
 * one, which default-class merging relies on for meshes and materials. The info text is a source
 * tag for messages, yet it also takes part in equality.
 */
#pragma once

// `<asset>` and its children: meshes, textures, materials, height fields,
// Gaussian-splat clouds, model files and lidar scan patterns.

#include "mjcf_parser/de_wrap/declare.hpp"
#include "mjcf_parser/elements/enumerations.hpp"

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace mjcf_parser::model {

/// `<mesh>`: a mesh file or inline vertex data (kept as the raw attribute text).
struct Mesh {
  std::optional<std::string> name;
  // Default class that supplies the mesh template. Left unset, the top class applies if the
  // document has one; a name that matches no class fails with an invalid class error.
  std::optional<std::string> class_;
  std::optional<std::string> file;
  std::optional<std::array<float, 3>> scale;
  // The four inline lists stay as text, so a malformed number surfaces when parse_vertex,
  // parse_normal, parse_texcoord or parse_face is called. A vertex text of 0 0 0 1 0 0 comes back
  // from parse_vertex as six floats; an unset member comes back as an empty optional, not an
  // error.
  std::optional<std::string> vertex;
  std::optional<std::string> texcoord;
  std::optional<std::string> normal;
  std::optional<std::string> face;
  std::optional<std::array<float, 3>> refpos;
  std::optional<std::array<float, 4>> refquat;
  std::optional<bool> acd;
  std::string info;

  /// Stores the located file (as UTF-8, invalid sequences replaced by U+FFFD).
  void set_file(std::filesystem::path path);

  // Compares the text of inline data, not the geometry: vertex lists 1 0 0 and 1.0 0 0 differ
  // although they parse to the same floats. Meshes alike in all but info differ too.
  bool operator==(const Mesh&) const = default;
};

/// `<texture>`: an image file or a procedural texture.
struct Texture {
  // Often better read through name(texture), which falls back to the file stem and then to the
  // empty text.
  std::optional<std::string> name;
  std::optional<std::string> file;
  std::optional<Builtin> builtin;
  // Not optional, so an omitted type and a written cube look the same afterwards. That costs
  // nothing in merging, because DefaultClass has no texture template.
  TextureType type_ = TextureType::Cube;
  std::optional<std::array<float, 3>> rgb1;
  std::optional<std::array<float, 3>> rgb2;
  std::optional<float> width;
  std::optional<float> height;
  std::optional<ColorSpace> color_space;
  std::optional<BuiltInMark> mark;
  std::optional<std::array<float, 3>> markrgb;
  std::optional<std::uint8_t> nchannel;
  std::optional<std::array<std::uint32_t, 2>> gridsize;
  std::optional<std::string> gridlayout;
  std::optional<bool> per_instance;
  std::string info;

  void set_file(std::filesystem::path path);

  bool operator==(const Texture&) const = default;
};

/// `<layer>` of `<material>`: one texture with its role.
struct Layer {
  std::string texture;
  // Value of a layer built in code without a role; unlike the type of a texture, its key passes no
  // fallback.
  MaterialRole role = MaterialRole::Unknown;

  bool operator==(const Layer&) const = default;
};

// `<material>`: surface properties, with a texture named directly or through layers. It doubles as
// a default-class template: a class giving roughness 0.5 fills materials that leave roughness
// unset, while one that writes 0 keeps 0.
struct Material {
  std::optional<std::string> name;
  std::optional<std::string> class_;
  std::optional<std::array<float, 4>> rgba;
  std::optional<std::string> texture;
  std::optional<bool> tex_uniform;
  std::optional<std::array<float, 2>> tex_repeat;
  std::optional<float> reflectance;
  std::optional<float> metallic;
  std::optional<float> roughness;
  std::optional<std::array<float, 4>> emission;
  // Inheritance appends lists instead of picking one side: a material with two layers whose class
  // supplies one ends up with three.
  std::vector<Layer> layers;
  std::string info;
  std::optional<float> emissionintensity;
  std::optional<std::array<float, 4>> detail_para;
  std::optional<std::int32_t> depth_bias;
  std::optional<bool> castshadow;

  bool operator==(const Material&) const = default;
};

/// `<hfield>`: a height field from a file or inline elevations.
struct HField {
  std::optional<std::string> name;
  std::optional<std::string> content_type;
  std::optional<std::string> file;
  std::optional<std::uint32_t> nrow;
  std::optional<std::uint32_t> ncol;
  std::optional<std::vector<float>> elevation;
  // Starts as four zeros, which cannot be told apart from a size written as zeros.
  std::array<float, 4> size{};
  std::string info;

  void set_file(std::filesystem::path path);

  // Floats compare by value, so a NaN among the elevations makes a field unequal even to its own
  // copy, while 0 and -0 count as equal.
  bool operator==(const HField&) const = default;
};

/// `<gsplat>` of `<asset>`: a Gaussian-splat cloud file.
struct GaussianCloud {
  std::string name;
  std::string file;
  std::optional<std::string> content_type;
  std::string info;

  bool operator==(const GaussianCloud&) const = default;
};

/// `<model>` of `<asset>`: another MJCF file that `<attach>` refers to.
struct Model {
  std::optional<std::string> name;
  std::string file;
  std::string info;

  void set_file(std::filesystem::path path);

  bool operator==(const Model&) const = default;
};

/// `<lidar>` of `<asset>`: a named scan pattern.
struct LidarAsset {
  std::string name;
  std::optional<float> cutoff;
  std::optional<LidarPattern> pattern;
  std::optional<std::uint64_t> hscan;
  std::optional<std::uint64_t> vscan;
  // The record accepts any float here, infinities and NaN included; validate_lidar_range is the
  // check that refuses a pair unless both values are finite.
  std::optional<std::array<float, 2>> hrange;
  std::optional<std::array<float, 2>> vrange;
  std::optional<std::vector<float>> elevations;
  std::optional<float> reportrate;
  std::optional<std::array<float, 2>> hzrange;
  std::string info;

  bool operator==(const LidarAsset&) const = default;
};

// `<asset>`: children sorted by kind. A mesh, a texture and another mesh become two meshes and one
// texture; order within a kind survives, the interleaving does not. The body tree differs, since
// its TreeNode lists keep document order across kinds.
struct Asset {
  std::vector<Material> materials;
  std::vector<Mesh> meshes;
  std::vector<Texture> textures;
  std::vector<HField> hfields;
  std::vector<GaussianCloud> gaussian_clouds;
  std::vector<Model> models;
  std::vector<LidarAsset> lidars;

  bool operator==(const Asset&) const = default;
};

// The argument carries no data; its type selects the overload, and argument-dependent lookup can
// find it because Mesh lives in the same namespace. Keys with @ name attributes, bare keys name
// child elements. Renaming a member leaves the file format alone, whereas editing a key string
// changes it.
inline auto mjcf_declaration(std::type_identity<Mesh>) {
  return decl::element<Mesh>(
      "Mesh",
      decl::key("@name", &Mesh::name),
      decl::key("@class", &Mesh::class_),
      decl::key("@file", &Mesh::file),
      decl::key("@scale", &Mesh::scale),
      decl::key("@vertex", &Mesh::vertex),
      decl::key("@texcoord", &Mesh::texcoord),
      decl::key("@normal", &Mesh::normal),
      decl::key("@face", &Mesh::face),
      decl::key("@refpos", &Mesh::refpos),
      decl::key("@refquat", &Mesh::refquat),
      decl::key("@acd", &Mesh::acd),
      decl::key("@__info", &Mesh::info));
}

// The Cube given with @type repeats the initializer of type_. Change both together, or textures
// read from a document and textures built in code start out different. The leading underscore of
// @_perinstance is part of the attribute name.
inline auto mjcf_declaration(std::type_identity<Texture>) {
  return decl::element<Texture>(
      "Texture",
      decl::key("@name", &Texture::name),
      decl::key("@file", &Texture::file),
      decl::key("@builtin", &Texture::builtin),
      decl::key("@type", &Texture::type_, TextureType::Cube),
      decl::key("@rgb1", &Texture::rgb1),
      decl::key("@rgb2", &Texture::rgb2),
      decl::key("@width", &Texture::width),
      decl::key("@height", &Texture::height),
      decl::key("@colorspace", &Texture::color_space),
      decl::key("@mark", &Texture::mark),
      decl::key("@markrgb", &Texture::markrgb),
      decl::key("@nchannel", &Texture::nchannel),
      decl::key("@gridsize", &Texture::gridsize),
      decl::key("@gridlayout", &Texture::gridlayout),
      decl::key("@_perinstance", &Texture::per_instance),
      decl::key("@__info", &Texture::info));
}

inline auto mjcf_declaration(std::type_identity<Layer>) {
  return decl::element<Layer>(
      "Layer",
      decl::key("@texture", &Layer::texture),
      decl::key("@role", &Layer::role));
}

// The layer key has no @ because it collects child elements into a list, next to the single
// @texture attribute.
inline auto mjcf_declaration(std::type_identity<Material>) {
  return decl::element<Material>(
      "Material",
      decl::key("@name", &Material::name),
      decl::key("@class", &Material::class_),
      decl::key("@rgba", &Material::rgba),
      decl::key("@texture", &Material::texture),
      decl::key("@texuniform", &Material::tex_uniform),
      decl::key("@texrepeat", &Material::tex_repeat),
      decl::key("@reflectance", &Material::reflectance),
      decl::key("@metallic", &Material::metallic),
      decl::key("@roughness", &Material::roughness),
      decl::key("@emission", &Material::emission),
      decl::key("layer", &Material::layers),
      decl::key("@__info", &Material::info),
      decl::key("@emissionintensity", &Material::emissionintensity),
      decl::key("@detailpara", &Material::detail_para),
      decl::key("@depthbias", &Material::depth_bias),
      decl::key("@castshadow", &Material::castshadow));
}

inline auto mjcf_declaration(std::type_identity<HField>) {
  return decl::element<HField>(
      "HField",
      decl::key("@name", &HField::name),
      decl::key("@content_type", &HField::content_type),
      decl::key("@file", &HField::file),
      decl::key("@nrow", &HField::nrow),
      decl::key("@ncol", &HField::ncol),
      decl::key("@elevation", &HField::elevation),
      decl::key("@size", &HField::size),
      decl::key("@__info", &HField::info));
}

// Serves gsplat inside asset. The same tag in the body tree leads to GaussianSplat, so the parent
// element decides which record is filled.
inline auto mjcf_declaration(std::type_identity<GaussianCloud>) {
  return decl::element<GaussianCloud>(
      "GaussianCloud",
      decl::key("@name", &GaussianCloud::name),
      decl::key("@file", &GaussianCloud::file),
      decl::key("@content_type", &GaussianCloud::content_type),
      decl::key("@__info", &GaussianCloud::info));
}

inline auto mjcf_declaration(std::type_identity<Model>) {
  return decl::element<Model>(
      "Model",
      decl::key("@name", &Model::name),
      decl::key("@file", &Model::file),
      decl::key("@__info", &Model::info));
}

inline auto mjcf_declaration(std::type_identity<LidarAsset>) {
  return decl::element<LidarAsset>(
      "LidarAsset",
      decl::key("@name", &LidarAsset::name),
      decl::key("@cutoff", &LidarAsset::cutoff),
      decl::key("@pattern", &LidarAsset::pattern),
      decl::key("@hscan", &LidarAsset::hscan),
      decl::key("@vscan", &LidarAsset::vscan),
      decl::key("@hrange", &LidarAsset::hrange),
      decl::key("@vrange", &LidarAsset::vrange),
      decl::key("@elevations", &LidarAsset::elevations),
      decl::key("@reportrate", &LidarAsset::reportrate),
      decl::key("@hzrange", &LidarAsset::hzrange),
      decl::key("@__info", &LidarAsset::info));
}

// Each key is the singular tag of one child element, and its repeated occurrences collect in the
// plural member.
inline auto mjcf_declaration(std::type_identity<Asset>) {
  return decl::element<Asset>(
      "Asset",
      decl::key("material", &Asset::materials),
      decl::key("mesh", &Asset::meshes),
      decl::key("texture", &Asset::textures),
      decl::key("hfield", &Asset::hfields),
      decl::key("gsplat", &Asset::gaussian_clouds),
      decl::key("model", &Asset::models),
      decl::key("lidar", &Asset::lidars));
}


}  // namespace mjcf_parser::model
