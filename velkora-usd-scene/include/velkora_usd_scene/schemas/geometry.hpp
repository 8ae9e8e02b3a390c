#pragma once

// UsdGeom shapes (Cube, Sphere, Capsule, Cylinder, Plane, Mesh) as one record with their
// material binding, collision settings and whether they render.

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "velkora_usd_scene/schema_reader.hpp"
#include "velkora_usd_scene/schemas/collision.hpp"
#include "velkora_usd_scene/schemas/material_binding.hpp"

namespace velkora_usd_scene {

enum class UsdGeomAxis { X, Y, Z };

/// "axis" as a token or string: Z when not authored; any text but "X", "Y" or "Z" is the
/// error "invalid UsdGeom axis \"<text>\" on <prim>; expected X, Y, or Z".
std::expected<UsdGeomAxis, MessageError> geom_axis_attribute(const UsdAttribute& attribute);

/// One kept GeomSubset child of a mesh (element type "face", family "materialBind").
struct UsdGeomSubset {
  std::string path{};
  /// In authored order; empty when not authored.
  std::vector<std::uint64_t> indices{};
  UsdMaterialBinding material_binding{};

  bool operator==(const UsdGeomSubset&) const = default;
};

/// What decides whether a GeomSubset child of a mesh is kept.
struct UsdGeomSubsetClassifier {
  using View = UsdTypedSchemaView<"GeomSubset">;

  std::string path{};
  /// "elementType"; "face" when not authored.
  std::string element_type{};
  /// "familyName"; empty when not authored.
  std::string family_name{};

  bool is_material_bind_faces() const { return element_type == "face" && family_name == "materialBind"; }

  static std::expected<UsdGeomSubsetClassifier, MessageError> read_typed_schema_view(const UsdStage& stage,
                                                                                     const View& view,
                                                                                     UsdSchemaReadContext& context);
  /// The subset's indices (a negative one is an error) and material binding.
  std::expected<UsdGeomSubset, MessageError> read_data(const UsdStage& stage) const;
};

/// The shape variants; every number falls back to its default when not authored.
namespace usd_geometry {

struct Cube {
  using View = UsdTypedSchemaView<"Cube">;
  double size = 2.0;
  bool operator==(const Cube&) const = default;
  static std::expected<Cube, MessageError> read_typed_schema_view(const UsdStage&, const View& view,
                                                                  UsdSchemaReadContext&);
};

struct Sphere {
  using View = UsdTypedSchemaView<"Sphere">;
  double radius = 1.0;
  bool operator==(const Sphere&) const = default;
  static std::expected<Sphere, MessageError> read_typed_schema_view(const UsdStage&, const View& view,
                                                                    UsdSchemaReadContext&);
};

struct Capsule {
  using View = UsdTypedSchemaView<"Capsule">;
  double radius = 0.5;
  double height = 1.0;
  UsdGeomAxis axis = UsdGeomAxis::Z;
  bool operator==(const Capsule&) const = default;
  static std::expected<Capsule, MessageError> read_typed_schema_view(const UsdStage&, const View& view,
                                                                     UsdSchemaReadContext&);
};

struct Cylinder {
  using View = UsdTypedSchemaView<"Cylinder">;
  double radius = 1.0;
  double height = 2.0;
  UsdGeomAxis axis = UsdGeomAxis::Z;
  bool operator==(const Cylinder&) const = default;
  static std::expected<Cylinder, MessageError> read_typed_schema_view(const UsdStage&, const View& view,
                                                                      UsdSchemaReadContext&);
};

struct Plane {
  using View = UsdTypedSchemaView<"Plane">;
  double width = 2.0;
  double length = 2.0;
  UsdGeomAxis axis = UsdGeomAxis::Z;
  bool operator==(const Plane&) const = default;
  static std::expected<Plane, MessageError> read_typed_schema_view(const UsdStage&, const View& view,
                                                                   UsdSchemaReadContext&);
};

struct Mesh {
  using View = UsdTypedSchemaView<"Mesh">;
  /// Single-precision points only; a double-precision array is not read.
  std::optional<std::vector<std::array<float, 3>>> points{};
  std::optional<std::vector<std::int64_t>> face_vertex_counts{};
  std::optional<std::vector<std::int64_t>> face_vertex_indices{};
  /// The flattened primvar "st" when it is an array of single-precision 2-vectors.
  std::optional<std::vector<std::array<float, 2>>> st{};
  /// The kept GeomSubset children, in child order.
  std::vector<UsdGeomSubset> subsets{};
  bool operator==(const Mesh&) const = default;
  static std::expected<Mesh, MessageError> read_typed_schema_view(const UsdStage& stage, const View& view,
                                                                  UsdSchemaReadContext& context);
};

}  // namespace usd_geometry

using UsdGeometryKind = std::variant<usd_geometry::Cube, usd_geometry::Sphere, usd_geometry::Capsule,
                                     usd_geometry::Cylinder, usd_geometry::Plane, usd_geometry::Mesh>;

/// A shape with whether it renders.
struct UsdGeometryShape {
  UsdGeometryKind kind;
  bool renderable;
  bool operator==(const UsdGeometryShape&) const = default;
};

/// The shape of a prim whose type name is one of the six (exact, case-sensitive); none for
/// any other type name.
std::expected<std::optional<UsdGeometryShape>, MessageError> read_geometry_kind(const UsdStage& stage,
                                                                                std::string_view prim_path,
                                                                                UsdSchemaReadContext& context,
                                                                                std::string_view type_name);

/// Not renderable when the prim or an ancestor is "invisible", or when the nearest
/// authored "purpose" (the prim first) is "guide".
std::expected<bool, MessageError> is_renderable(const UsdStage& stage, std::string_view prim_path);

struct UsdGeometry {
  std::string path{};
  UsdGeometryKind kind{};
  /// Both paths absent when the prim has no binding.
  UsdMaterialBinding material_binding{};
  std::optional<UsdPhysicsCollision> collision{};
  bool renderable = true;

  bool operator==(const UsdGeometry&) const = default;

  /// None when the prim has no type name or is none of the six shapes.
  static SchemaRead<UsdGeometry> read(const UsdStage& stage, std::string_view path, UsdSchemaReadContext& context);
};

}  // namespace velkora_usd_scene
