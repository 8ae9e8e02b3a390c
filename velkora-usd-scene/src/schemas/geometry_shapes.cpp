#include <fmt/format.h>

#include "tarven_utils/text.hpp"
#include "usd/path.hpp"
#include "velkora_usd_scene/schemas/geometry.hpp"

namespace velkora_usd_scene {
namespace {

/// The number of the attribute as a double, or `fallback` when not authored.
std::expected<double, MessageError> number_or(const UsdSchemaView& view, const char* name, double fallback) {
  auto value = numeric_attribute(view.attribute(name));
  if (!value) return std::unexpected(value.error());
  return value->value_or(fallback);
}

/// Reads `names` in order into `fields` of the shape, then its axis when it has one.
template <class Shape, std::size_t N>
std::expected<Shape, MessageError> read_shape(const UsdSchemaView& view,
                                              const std::pair<const char*, double Shape::*> (&fields)[N]) {
  Shape shape;
  for (const auto& [name, field] : fields) {
    auto value = number_or(view, name, shape.*field);
    if (!value) return std::unexpected(value.error());
    shape.*field = *value;
  }
  if constexpr (requires { &Shape::axis; }) {
    auto axis = geom_axis_attribute(view.attribute("axis"));
    if (!axis) return std::unexpected(axis.error());
    shape.axis = *axis;
  }
  return shape;
}

template <class Shape>
std::expected<std::optional<UsdGeometryKind>, MessageError> read_as(const UsdStage& stage, std::string_view prim_path,
                                                                    UsdSchemaReadContext& context) {
  auto shape = read_typed_schema<Shape>(stage, prim_path, context);
  if (!shape) return std::unexpected(shape.error());
  if (!*shape) return std::nullopt;
  return UsdGeometryKind(std::move(**shape));
}

}  // namespace

std::expected<UsdGeomAxis, MessageError> geom_axis_attribute(const UsdAttribute& attribute) {
  auto text = token_or_string_attribute(attribute);
  if (!text) return std::unexpected(text.error());
  if (!*text) return UsdGeomAxis::Z;
  if (**text == "X") return UsdGeomAxis::X;
  if (**text == "Y") return UsdGeomAxis::Y;
  if (**text == "Z") return UsdGeomAxis::Z;
  return std::unexpected(MessageError{fmt::format("invalid UsdGeom axis {} on {}; expected X, Y, or Z",
                                                  tarven_utils::text::debug(**text),
                                                  usd::prim_path_of(attribute.path()))});
}

namespace usd_geometry {

std::expected<Cube, MessageError> Cube::read_typed_schema_view(const UsdStage&, const View& view,
                                                               UsdSchemaReadContext&) {
  static constexpr std::pair<const char*, double Cube::*> kFields[] = {{"size", &Cube::size}};
  return read_shape<Cube>(view, kFields);
}

std::expected<Sphere, MessageError> Sphere::read_typed_schema_view(const UsdStage&, const View& view,
                                                                   UsdSchemaReadContext&) {
  static constexpr std::pair<const char*, double Sphere::*> kFields[] = {{"radius", &Sphere::radius}};
  return read_shape<Sphere>(view, kFields);
}

std::expected<Capsule, MessageError> Capsule::read_typed_schema_view(const UsdStage&, const View& view,
                                                                     UsdSchemaReadContext&) {
  static constexpr std::pair<const char*, double Capsule::*> kFields[] = {{"radius", &Capsule::radius},
                                                                          {"height", &Capsule::height}};
  return read_shape<Capsule>(view, kFields);
}

std::expected<Cylinder, MessageError> Cylinder::read_typed_schema_view(const UsdStage&, const View& view,
                                                                       UsdSchemaReadContext&) {
  static constexpr std::pair<const char*, double Cylinder::*> kFields[] = {{"radius", &Cylinder::radius},
                                                                           {"height", &Cylinder::height}};
  return read_shape<Cylinder>(view, kFields);
}

std::expected<Plane, MessageError> Plane::read_typed_schema_view(const UsdStage&, const View& view,
                                                                 UsdSchemaReadContext&) {
  static constexpr std::pair<const char*, double Plane::*> kFields[] = {{"width", &Plane::width},
                                                                        {"length", &Plane::length}};
  return read_shape<Plane>(view, kFields);
}

}  // namespace usd_geometry

std::expected<std::optional<UsdGeometryShape>, MessageError> read_geometry_kind(const UsdStage& stage,
                                                                                std::string_view prim_path,
                                                                                UsdSchemaReadContext& context,
                                                                                std::string_view type_name) {
  using namespace usd_geometry;
  using Reader = std::expected<std::optional<UsdGeometryKind>, MessageError> (*)(const UsdStage&, std::string_view,
                                                                                  UsdSchemaReadContext&);
  static constexpr std::pair<std::string_view, Reader> kReaders[] = {
      {Mesh::View::type_name, &read_as<Mesh>},         {Cube::View::type_name, &read_as<Cube>},
      {Plane::View::type_name, &read_as<Plane>},       {Sphere::View::type_name, &read_as<Sphere>},
      {Capsule::View::type_name, &read_as<Capsule>},   {Cylinder::View::type_name, &read_as<Cylinder>},
  };
  for (const auto& [name, reader] : kReaders) {
    if (name != type_name) continue;
    auto kind = reader(stage, prim_path, context);
    if (!kind) return std::unexpected(kind.error());
    if (!*kind) return std::nullopt;
    auto renderable = is_renderable(stage, prim_path);
    if (!renderable) return std::unexpected(renderable.error());
    return UsdGeometryShape{std::move(**kind), *renderable};
  }
  return std::nullopt;
}

SchemaRead<UsdGeometry> UsdGeometry::read(const UsdStage& stage, std::string_view path,
                                          UsdSchemaReadContext& context) {
  auto type_name = stage.type_name(path);
  if (!type_name) return std::unexpected(type_name.error());
  if (!*type_name) return std::nullopt;
  auto shape = read_geometry_kind(stage, path, context, **type_name);
  if (!shape) return std::unexpected(shape.error());
  if (!*shape) return std::nullopt;
  UsdGeometry geometry{.path = std::string(path), .kind = std::move((*shape)->kind), .renderable = (*shape)->renderable};
  auto binding = UsdMaterialBinding::read_api_schema(stage, path);
  if (!binding) return std::unexpected(binding.error());
  geometry.material_binding = binding->value_or(UsdMaterialBinding{});
  auto collision = UsdPhysicsCollision::read(stage, path, context);
  if (!collision) return std::unexpected(collision.error());
  geometry.collision = std::move(*collision);
  return geometry;
}

}  // namespace velkora_usd_scene
