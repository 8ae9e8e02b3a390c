/*
 * Converts a collider shape from the scene model into the backend's shape, optionally with its
 * size replaced first. Both entry points visit the shape variant and end in Converter, so resized
 * shapes pass the same checks as plain ones. Primitives are built from their own numbers, while
 * height fields, hulls and SDFs are looked up in the ids that ComplexLowCollisionShapes recorded,
 * which must therefore be filled beforehand. An empty result means there is no usable backend
 * shape; bad sizes and most bad ids are faults.
 */
#include "tarvensim_collision/low/model/convert_shape.hpp"

#include <type_traits>

#include <fmt/core.h>

#include "tarven_utils/fault.hpp"

namespace tarvensim_collision::low::model {

namespace {

namespace cs = phys_collision::shapes::shape;
using Low = tarvensim_core::model::collider::Shape;
using Converted = std::optional<cs::Shape>;
using phys_collision::shapes::NULL_SHAPE_ID;

void require(bool holds, const char* message) {
  if (!holds) tarven_utils::fault(message);
}

// Called only by the shapes that need recorded ids, so a null pointer is acceptable as long as the
// shape is a primitive or a plane.
const ComplexLowCollisionShapes& complex_of(const ComplexLowCollisionShapes* complex) {
  require(complex != nullptr, "ComplexCollisionShapes is never None");
  return *complex;
}

/// A recorded id as a shape, none for the invalid id.
template <class Make>
Converted from_id(phys_collision::shapes::ShapeId id, Make make) {
  // The null id marks a shape whose construction failed, which is passed on as no shape rather
  // than as a fault.
  if (id == NULL_SHAPE_ID) return std::nullopt;
  return cs::Shape(make(id));
}

struct Converter {
  const ComplexLowCollisionShapes* complex;

  Converted operator()(const Low::Sphere& s) const {
    // Written as "greater than zero", the test turns away NaN as well as zero and negative values.
    require(s.radius > 0.0f, "assertion failed: radius > 0.0");
    return cs::Shape(cs::Sphere{s.radius});
  }
  Converted operator()(const Low::Cylinder& s) const {
    require(s.half_height > 0.0f, "assertion failed: half_height > 0.0");
    require(s.radius > 0.0f, "assertion failed: radius > 0.0");
    return cs::Shape(cs::Cylinder{s.half_height, s.radius});
  }
  Converted operator()(const Low::Capsule& s) const { return cs::Shape(cs::Capsule{s.half_height, s.radius}); }
  Converted operator()(const Low::Cuboid& s) const {
    // Doubled so that the checks speak of full edge lengths, then halved again on return: a half
    // extent of 0.5 is checked as 1 and stored as 0.5.
    const Eigen::Vector3f length = s.half_extents * 2.0f;
    require(length[0] > 0.0f, "assertion failed: length[0] > 0.0");
    require(length[1] > 0.0f, "assertion failed: length[1] > 0.0");
    require(length[2] > 0.0f, "assertion failed: length[2] > 0.0");
    return cs::Shape(cs::Cuboid{length * 0.5f});
  }
  Converted operator()(const Low::Ellipsoid& s) const {
    require((s.half_extents.array() > 0.0f).all(), "Ellipsoid semi-axes must be positive");
    return cs::Shape(cs::Ellipsoid{s.half_extents});
  }
  Converted operator()(const Low::InfinitePlane&) const { return cs::Shape(cs::InfinitePlane{}); }
  Converted operator()(const Low::HField& s) const {
    const auto& ids = complex_of(complex).hfield_ids;
    const auto found = ids.find(s.index);
    // Absent means the asset was never registered, which is a fault; present but null means its
    // build failed, which gives no shape.
    require(found != ids.end(), "invalid hfield id");
    return from_id(found->second, [](auto id) {
      return cs::HeightField{phys_collision::shapes::container::HEIGHT_FIELD_SET_KEY, id};
    });
  }
  Converted operator()(const Low::ConvexHull& s) const {
    const auto& ids = complex_of(complex).convex_hull_ids;
    if (s.id >= ids.size()) tarven_utils::fault(fmt::format("invalid runtime convex hull id: {}", s.id));
    return from_id(ids[s.id], [](auto id) { return cs::ConvexHull{id}; });
  }
  Converted operator()(const Low::Sdf& s) const {
    const auto& ids = complex_of(complex).sdf_ids;
    // Unlike a hull id, an SDF id past the end gives no shape instead of a fault.
    if (s.id >= ids.size()) return std::nullopt;
    return from_id(ids[s.id], [](auto id) { return cs::Sdf{id}; });
  }
};

/// The alternative with its size fields replaced as `convert_sized_shape` says, then converted.
struct SizedConverter {
  Converter convert;
  // Held by reference, so the array must outlive the visit; convert_sized_shape uses the converter
  // within a single expression.
  const std::array<float, 3>& size;

  template <class S>
  Converted operator()(const S& s) const {
    const auto [s0, s1, s2] = size;
    // The copy leaves the model's shape untouched. Planes, height fields, hulls and SDFs match no
    // branch below and go on unchanged.
    S sized = s;
    if constexpr (std::is_same_v<S, Low::Sphere>) {
      sized.radius = s0;
    } else if constexpr (std::is_same_v<S, Low::Cylinder> || std::is_same_v<S, Low::Capsule>) {
      // The radius comes first and the half height second: {0.1, 0.5, 0} gives radius 0.1 and half
      // height 0.5, with the third value unused.
      sized.half_height = s1;
      sized.radius = s0;
    } else if constexpr (std::is_same_v<S, Low::Cuboid> || std::is_same_v<S, Low::Ellipsoid>) {
      sized.half_extents = Eigen::Vector3f(s0, s1, s2);
    }
    return convert(sized);
  }
};

}  // namespace

std::optional<cs::Shape> convert_shape(const Low& shape, const ComplexLowCollisionShapes* complex) {
  return std::visit(Converter{complex}, shape.value);
}

std::optional<cs::Shape> convert_sized_shape(const Low& shape, const std::array<float, 3>& size,
                                             const ComplexLowCollisionShapes* complex) {
  return std::visit(SizedConverter{Converter{complex}, size}, shape.value);
}

}  // namespace tarvensim_collision::low::model
