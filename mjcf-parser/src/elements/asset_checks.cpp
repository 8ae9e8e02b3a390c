/*
 * Checks assets before use and reports the first broken rule together with the element's info
 * text. An Asset is checked list by list. The checks mostly decide between two sources, a file or
 * inline data, and then test that the inline data is consistent in itself. Inline mesh text is
 * parsed here through the parse functions of asset_data, so a malformed number list also surfaces
 * as a check failure. Nothing here opens the files that are named.
 */
#include "mjcf_parser/elements/asset_data.hpp"
#include "check_failure.hpp"
#include "mjcf_parser/elements/checks.hpp"

#include <tarven_utils/text.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <filesystem>

#include <fmt/format.h>

namespace mjcf_parser::model {
namespace {

using detail::fail;

bool in_unit_range(float x) { return x >= 0 && x <= 1; }  // NaN is outside

/// The checks of inline vertex data (`vertex` present).
CheckResult validate_inline_mesh(const Mesh& mesh) {
  // The caller has made sure that `vertex` is set, so a successful parse holds a list and the
  // double dereference below is valid.
  auto vertex = parse_vertex(mesh);
  if (!vertex) return detail::fail_at(vertex.error(), mesh.info);
  const std::size_t n = (*vertex)->size();
  // Divisibility comes first so that n / 3 is an exact vertex count for the checks that follow.
  if (n % 3 != 0) return fail(fmt::format(" Vertex length:{} should be multiple of 3 {}", n, mesh.info));
  const std::size_t nvertex = n / 3;
  // Twelve values are four points, the fewest that can span a volume. Nine values pass the test
  // above but give nvertex 3 and fail here.
  if (n < 12) return fail(fmt::format("Vertex length:{} should be at least 4 {}", nvertex, mesh.info));
  auto texcoord = parse_texcoord(mesh);
  if (!texcoord) return detail::fail_at(texcoord.error(), mesh.info);
  if (*texcoord) {
    const auto& t = **texcoord;
    // Two coordinates per vertex are required: four vertices need exactly eight values.
    if (t.size() != 2 * nvertex) {
      return fail(fmt::format("Texcoord length:{} should be multiple of 6*nvertex:{} {}", t.size(), nvertex, mesh.info));
    }
    if (!std::all_of(t.begin(), t.end(), in_unit_range)) {
      return fail(fmt::format(" texcoord value should in [0,1]  {}", mesh.info));
    }
  }
  auto normal = parse_normal(mesh);
  if (!normal) return detail::fail_at(normal.error(), mesh.info);
  // Normals are matched to vertices one to one, so both lists must have the same number of values,
  // not just a multiple of three.
  if (*normal && (*normal)->size() != n) {
    return fail(fmt::format("Normal length:{} is not equal to vertex length:{} {}", (*normal)->size(), n, mesh.info));
  }
  auto face = parse_face(mesh);
  if (!face) return detail::fail_at(face.error(), mesh.info);
  if (*face) {
    const auto& f = **face;
    if (f.size() % 3 != 0) return fail(fmt::format("Face length:{} should be multiple of 3 {}", f.size(), mesh.info));
    for (std::uint32_t index : f) {
      // Indices count from zero, so with four vertices 0 to 3 are valid and 4 is refused. They are
      // unsigned, which makes the upper bound sufficient.
      if (index >= nvertex) return fail(fmt::format("Face index should be less than nvertex:{} {}", nvertex, mesh.info));
    }
  }
  return {};
}

/// Extension of the final component, lower-cased; empty when there is none.
std::string lower_extension(const std::string& file) {
  // The path's extension includes the dot, which is removed next: "scene.PLY" gives "ply". A name
  // such as ".ply" has no extension by the path rules and gives an empty string.
  std::string extension = std::filesystem::path(file).extension().string();
  if (!extension.empty()) extension.erase(0, 1);
  // The unsigned char parameter matters: std::tolower is undefined for negative values, which a
  // plain char can hold for bytes above 127.
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension;
}

}  // namespace

CheckResult validate(const Mesh& mesh) {
  if (!mesh.name && !mesh.file) return fail(fmt::format("name or file should be set {}", mesh.info));
  if (!mesh.vertex && !mesh.normal && !mesh.face) {
    // Equal presence means that file and texcoord are both set or both missing, and either case is
    // refused.
    if (mesh.file.has_value() == mesh.texcoord.has_value()) {
      return fail(fmt::format("file or vertex datas, only one should be set {}", mesh.info));
    }
    return {};
  }
  if (mesh.file) return fail(fmt::format("file or vertex datas, only one should be set {}", mesh.info));
  if (!mesh.vertex) return {};
  return validate_inline_mesh(mesh);
}

// A file settles the matter at once; the remaining rules are for generated textures. Since no file
// is set past the first line, name() can only yield the explicit name, and an empty name counts as
// missing.
CheckResult validate(const Texture& texture) {
  if (texture.file) return {};
  if (name(texture).empty() && texture.type_ != TextureType::Skybox) {
    return fail(fmt::format("name or file should be set (except for skybox), {}", texture.info));
  }
  const Builtin builtin = texture.builtin.value_or(Builtin::None);
  if (builtin == Builtin::None) return fail(fmt::format("file should be set when builtin is none, {}", texture.info));
  const bool width_ok = texture.width && *texture.width > 0;
  // Cube and skybox textures are six faces of width × width: only the width counts.
  const bool height_needed = texture.type_ != TextureType::Cube && texture.type_ != TextureType::Skybox;
  // A cube with width 64 and no height passes, while a texture that is neither cube nor skybox
  // needs both to be present and above zero.
  const bool height_ok = !height_needed || (texture.height && *texture.height > 0);
  if (width_ok && height_ok) return {};
  const char* what = builtin == Builtin::Dynamic ? "dynamic texture requires positive width and height"
                                                 : "invalid width or height for builtin texture";
  return fail(fmt::format("{}, {}", what, texture.info));
}

CheckResult validate(const Material& material) {
  using tarven_utils::text::display;
  // Unset values pass; set ones must lie in the closed range, so 0 and 1 are accepted and NaN is
  // refused.
  const auto out_of_unit = [](const std::optional<float>& v) { return v && !in_unit_range(*v); };
  if (out_of_unit(material.reflectance)) {
    return fail(fmt::format("reflectance should be between 0 and 1: {} {}", display(*material.reflectance), material.info));
  }
  if (out_of_unit(material.metallic)) {
    return fail(fmt::format("metallic should be between 0 and 1: {} {}", display(*material.metallic), material.info));
  }
  if (out_of_unit(material.roughness)) {
    return fail(fmt::format("roughness should be between 0 and 1: {} {}", display(*material.roughness), material.info));
  }
  // Written as a negated comparison so that NaN fails too. There is no upper limit, unlike the
  // three values above.
  if (material.emissionintensity && !(*material.emissionintensity >= 0)) {
    return fail(fmt::format("emission intensity should be greater than or equal 0: {} {}",
                            display(*material.emissionintensity), material.info));
  }
  if (material.texture && !material.layers.empty()) {
    return fail(fmt::format("Material {} cannot have both texture and layer {}", material.name.value_or(""),
                            material.info));
  }
  return {};
}

// With a file, the inline attributes are not looked at. Without one, a name, both grid counts and
// the elevations are needed, and the counts are only dereferenced after these tests.
CheckResult validate(const HField& hfield) {
  if (hfield.file) return {};
  if (name(hfield).empty()) return fail(fmt::format("name or file should be set, {}", hfield.info));
  if (!hfield.nrow) return fail(fmt::format("inline hfield needs nrow {}", hfield.info));
  if (!hfield.ncol) return fail(fmt::format("inline hfield needs ncol {}", hfield.info));
  if (!hfield.elevation) return fail(fmt::format("inline hfield needs elevation {}", hfield.info));
  // The product in 64 bits: a 32-bit product would wrap for large grids.
  const std::uint64_t cells = std::uint64_t{*hfield.nrow} * std::uint64_t{*hfield.ncol};
  // One elevation per grid point: nrow 2 and ncol 3 need exactly six values.
  if (hfield.elevation->size() != cells) {
    return fail(fmt::format("elevation size:{} should match num of col*row:{}, {}", hfield.elevation->size(), cells,
                            hfield.info));
  }
  return {};
}

CheckResult validate(const GaussianCloud& cloud) {
  if (cloud.name.empty()) return fail(fmt::format("gsplat asset must have a non-empty 'name' attribute {}", cloud.info));
  if (cloud.file.empty()) return fail(fmt::format("gsplat asset must have a non-empty 'file' attribute {}", cloud.info));
  // Only the end of the file name decides, in any letter case: "a.PLY" and "a.gcloud" pass,
  // "a.ply.zip" does not.
  const std::string extension = lower_extension(cloud.file);
  if (extension != "ply" && extension != "gcloud") {
    return fail(fmt::format("gsplat asset file must use .ply or .gcloud extension {}", cloud.info));
  }
  return {};
}

// The order of the lists fixes which error is reported when several assets are broken.
CheckResult validate(const Asset& asset) {
  if (auto c = validate(asset.materials); !c) return c;
  if (auto c = validate(asset.meshes); !c) return c;
  if (auto c = validate(asset.textures); !c) return c;
  if (auto c = validate(asset.hfields); !c) return c;
  if (auto c = validate(asset.gaussian_clouds); !c) return c;
  return validate(asset.lidars);
}

}  // namespace mjcf_parser::model
