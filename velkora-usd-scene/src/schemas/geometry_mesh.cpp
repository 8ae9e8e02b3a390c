#include <fmt/format.h>

#include "usd/path.hpp"
#include "velkora_usd_scene/schemas/geometry.hpp"

namespace velkora_usd_scene {
namespace {

/// The flattened "st" when it holds single-precision 2-vectors; none otherwise.
std::expected<std::optional<std::vector<std::array<float, 2>>>, MessageError> texture_coordinates(
    const UsdStage& stage, const std::string& prim_path) {
  auto st = stage.primvar(prim_path, "st");
  if (!st) return std::unexpected(st.error());
  if (!*st) return std::nullopt;
  if (auto* pairs = std::get_if<usd_value::Vec2fArray>(&(*st)->flattened_value)) return std::move(pairs->values);
  return std::nullopt;
}

/// The GeomSubset children kept for material binding, in child order.
std::expected<std::vector<UsdGeomSubset>, MessageError> material_subsets(const UsdStage& stage,
                                                                         const UsdSchemaView& view,
                                                                         UsdSchemaReadContext& context) {
  std::vector<UsdGeomSubset> out;
  for (const std::string& child : view.prim().children) {
    auto classifier = read_typed_schema<UsdGeomSubsetClassifier>(stage, usd::child_path(view.prim_path(), child), context);
    if (!classifier) return std::unexpected(classifier.error());
    if (!*classifier || !(*classifier)->is_material_bind_faces()) continue;
    auto subset = (*classifier)->read_data(stage);
    if (!subset) return std::unexpected(subset.error());
    out.push_back(std::move(*subset));
  }
  return out;
}

}  // namespace

std::expected<UsdGeomSubsetClassifier, MessageError> UsdGeomSubsetClassifier::read_typed_schema_view(
    const UsdStage&, const View& view, UsdSchemaReadContext&) {
  UsdGeomSubsetClassifier classifier{.path = std::string(view.prim_path())};
  auto element_type = token_or_string_attribute(view.attribute("elementType"));
  if (!element_type) return std::unexpected(element_type.error());
  classifier.element_type = element_type->value_or("face");
  auto family_name = token_or_string_attribute(view.attribute("familyName"));
  if (!family_name) return std::unexpected(family_name.error());
  classifier.family_name = family_name->value_or("");
  return classifier;
}

std::expected<UsdGeomSubset, MessageError> UsdGeomSubsetClassifier::read_data(const UsdStage& stage) const {
  UsdGeomSubset subset{.path = path};
  auto attribute = stage.attribute(path, "indices");
  if (!attribute) return std::unexpected(attribute.error());
  auto indices = int_vec_attribute(*attribute);
  if (!indices) return std::unexpected(indices.error());
  for (std::int64_t index : indices->value_or(std::vector<std::int64_t>{})) {
    if (index < 0)
      return std::unexpected(MessageError{fmt::format("negative GeomSubset face index {} on {}", index, path)});
    subset.indices.push_back(static_cast<std::uint64_t>(index));
  }
  auto binding = UsdMaterialBinding::read_api_schema(stage, path);
  if (!binding) return std::unexpected(binding.error());
  subset.material_binding = binding->value_or(UsdMaterialBinding{});
  return subset;
}

namespace usd_geometry {

std::expected<Mesh, MessageError> Mesh::read_typed_schema_view(const UsdStage& stage, const View& view,
                                                               UsdSchemaReadContext& context) {
  Mesh mesh;
  const std::string prim_path = usd::prim_path_of(view.prim_path());
  auto st = texture_coordinates(stage, prim_path);
  if (!st) return std::unexpected(st.error());
  mesh.st = std::move(*st);
  auto subsets = material_subsets(stage, view, context);
  if (!subsets) return std::unexpected(subsets.error());
  mesh.subsets = std::move(*subsets);
  auto points = vec3f_vec_attribute(view.attribute("points"));
  if (!points) return std::unexpected(points.error());
  mesh.points = std::move(*points);
  auto counts = int_vec_attribute(view.attribute("faceVertexCounts"));
  if (!counts) return std::unexpected(counts.error());
  mesh.face_vertex_counts = std::move(*counts);
  auto indices = int_vec_attribute(view.attribute("faceVertexIndices"));
  if (!indices) return std::unexpected(indices.error());
  mesh.face_vertex_indices = std::move(*indices);
  return mesh;
}

}  // namespace usd_geometry

}  // namespace velkora_usd_scene
