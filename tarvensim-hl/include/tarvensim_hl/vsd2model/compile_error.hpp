#pragma once

// The error of a model compilation: what a compile step or the driver returns.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace tarvensim_hl::vsd2model {

struct AssetLoadFailed {
  std::string text;
};
struct MissingDependency {
  std::string text;
};
struct MeshNotFound {
  std::string text;
};
struct MeshHasNoVertices {
  std::string text;
};
struct MeshCookingFailed {
  std::string text;
};
struct UnsupportedPrimitiveShape {
  std::string text;
};
struct InvalidSensorConfig {
  std::string text;
};
/// A moving link whose (merged) mass is not positive.
struct NonPositiveMass {
  std::optional<std::string> link_name;
  float mass = 0.0f;
};
/// The geometry of an `InvalidInertia`: its position among the link's geometries.
struct InvalidInertiaGeometry {
  std::optional<std::string> name;
  std::uint64_t index = 0;
};
struct InvalidInertia {
  std::string reason;
  std::optional<std::string> link_name;
  std::optional<InvalidInertiaGeometry> geometry;
  std::uint64_t link_index = 0;
};
/// A scene the compiler cannot turn into a model: duplicate names, a joint set a
/// link cannot carry, a mocap body with children, a geometry naming a missing asset,
/// a keyframe longer than the model's coordinates, a time step that is not positive.
/// The message is the text alone.
struct InvalidScene {
  std::string text;
};

/// Tagged variants in this order; `message()` gives the text of each.
class CompileError {
public:
  using Variant = std::variant<AssetLoadFailed, MissingDependency, MeshNotFound, MeshHasNoVertices, MeshCookingFailed,
                               UnsupportedPrimitiveShape, InvalidSensorConfig, NonPositiveMass, InvalidInertia,
                               InvalidScene>;

  template <class V>
    requires std::constructible_from<Variant, V>
  CompileError(V value) : value(std::move(value)) {}  // NOLINT: implicit by design

  /// "Asset loading failed: {}", "Missing required dependency: {}", "Mesh not found in
  /// assets: {}", "Mesh has no vertices, cannot compute primitive shape: {}", "Mesh
  /// cooking failed: {}", "Unsupported primitive shape type: {}", "Invalid sensor
  /// configuration: {}", "Dynamic link {} must have positive mass, got {}" (quoted name or
  /// "<unnamed>", plain-decimal mass), "Invalid inertia for Link at link index {} ({}): {}"
  /// or "Invalid inertia for Geometry index {} ({}) on Link at link index {} ({}): {}",
  /// and the bare text of `InvalidScene`.
  std::string message() const;

  template <class V>
  const V* get_if() const {
    return std::get_if<V>(&value);
  }

  Variant value;
};

}  // namespace tarvensim_hl::vsd2model
