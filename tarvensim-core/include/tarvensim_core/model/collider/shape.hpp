#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include <Eigen/Core>

namespace tarvensim_core::model::collider {

/// The collision shape of a collider, in its own shape frame (centred at the
/// origin). Cylinders and capsules extend along the scene's shape axis. The tag
/// is the index of the alternative. The payloads are plain aggregates (so that
/// the variant can be default-constructed inside the enclosing class): a default
/// `Shape` is a sphere of radius 0.
struct Shape {
  struct Sphere {
    float radius;
  };
  struct Cylinder {
    float half_height;
    float radius;
  };
  /// `half_height` is the distance from the centre to each cap centre.
  struct Capsule {
    float half_height;
    float radius;
  };
  struct Cuboid {
    Eigen::Vector3f half_extents;
  };
  /// `half_extents` are the semi-axes.
  struct Ellipsoid {
    Eigen::Vector3f half_extents;
  };
  struct InfinitePlane {};
  /// Index of a height-field asset of the model.
  struct HField {
    std::uint64_t index;
  };
  /// Identifier of a baked convex hull.
  struct ConvexHull {
    std::uint64_t id;
  };
  /// Identifier of a baked SDF octree.
  struct Sdf {
    std::uint64_t id;
  };

  using Variant = std::variant<Sphere, Cylinder, Capsule, Cuboid, Ellipsoid, InfinitePlane, HField, ConvexHull, Sdf>;

  Variant value;

  std::uint32_t tag() const { return static_cast<std::uint32_t>(value.index()); }
};

/// Readable form: the variant name, then for the first five each field by name
/// ("Sphere { radius: 1.0 }", "Cuboid { half_extents: [1.0, 2.0, 3.0] }"), for the
/// last three the index as one unnamed value ("ConvexHull(3)"); "InfinitePlane".
std::string debug(const Shape& shape);

}  // namespace tarvensim_core::model::collider
