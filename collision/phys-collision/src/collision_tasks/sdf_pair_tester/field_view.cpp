/*
 * Gives stored distance fields and simple shapes one common view that can be sampled, with an
 * outer box as the domain and an inner box around the solid. Simple shapes become analytic fields
 * built on the spot, with the margin added to their outer box; a stored field keeps its own
 * bounds. Unusable dimensions or a failed lookup yield no view.
 */
#include "phys_collision/collision_tasks/sdf_pair_tester/field_view.hpp"

#include <cmath>
#include <type_traits>

namespace phys_collision::collision_tasks::sdf_pair_tester {
namespace {

using Eigen::Vector3f;
using phys_geom::aabb3::Aabb3;
namespace sdf = shapes::sdf;
namespace shape = shapes::shape;

bool positive_finite(float x) { return std::isfinite(x) && x > 0.0f; }

/// The boxes ±inner and ±(inner + m); none when the outer half size overflows.
std::optional<std::pair<Aabb3, Aabb3>> boxes(const Vector3f& inner_half, float margin) {
  // Half sizes (1, 2, 1) with margin 0.5 give an outer box of ±(1.5, 2.5, 1.5).
  const Vector3f outer_half = inner_half.array() + margin;
  if (!outer_half.allFinite()) return std::nullopt;
  return std::pair{Aabb3{-inner_half, inner_half}, Aabb3{-outer_half, outer_half}};
}

template <class Field, class... Parameters>
std::optional<SdfFieldView> analytic_view(const Vector3f& inner_half, float margin, Parameters... parameters) {
  const auto box = boxes(inner_half, margin);
  if (!box) return std::nullopt;
  // The order changes here: boxes returns inner first, while the view takes outer before inner.
  return SdfFieldView{Field(box->second, parameters...), box->second, box->first};
}

}  // namespace

sdf::SdfSampleResult SdfFieldView::sample(const Vector3f& point) const {
  return std::visit(
      [&](const auto& f) -> sdf::SdfSampleResult {
        // A stored shape is held by pointer and an analytic field by value; the test picks the
        // right access at compile time.
        if constexpr (std::is_pointer_v<std::decay_t<decltype(f)>>) {
          return f->field().sample(point);
        } else {
          return f.sample(point);
        }
      },
      field);
}

std::optional<SdfFieldView> sdf_pair_field_view(const SdfPairShape& side,
                                                const shapes::container::ShapeContainer* container, float margin) {
  // std::visit needs a matching overload for every alternative, so a new shape in SdfPairShape
  // fails to compile until it is handled here.
  struct Visitor {
    const shapes::container::ShapeContainer* container;
    float m;

    std::optional<SdfFieldView> operator()(const shape::Sdf& s) const {
      if (container == nullptr) return std::nullopt;
      const auto* set = container->find_set<sdf::SdfShape>();
      if (set == nullptr) return std::nullopt;
      const sdf::SdfShape* found = set->get(s.shape_id);
      if (found == nullptr) return std::nullopt;
      // The view points into the container without owning the shape, so the shape must outlive it.
      return SdfFieldView{found, found->field().bounds(), found->solid_bound()};
    }
    std::optional<SdfFieldView> operator()(const shape::Sphere& s) const {
      const float r = s.radius;
      if (!positive_finite(r)) return std::nullopt;
      return analytic_view<sdf::AnalyticSphereField>(Vector3f(r, r, r), m, r);
    }
    std::optional<SdfFieldView> operator()(const shape::Cuboid& s) const {
      const Vector3f& h = s.half_extents;
      if (!positive_finite(h.x()) || !positive_finite(h.y()) || !positive_finite(h.z())) return std::nullopt;
      return analytic_view<sdf::AnalyticCuboidField>(h, m, h);
    }
    std::optional<SdfFieldView> operator()(const shape::Capsule& s) const {
      const float r = s.radius;
      const float h = s.half_height;
      if (!positive_finite(r) || !(std::isfinite(h) && h >= 0.0f)) return std::nullopt;
      // The axis is y and the caps add to the height: r = 0.5 and h = 1 give half sizes (0.5, 1.5,
      // 0.5). Unlike the cylinder, h = 0 is accepted, which leaves a sphere.
      return analytic_view<sdf::AnalyticCapsuleField>(Vector3f(r, h + r, r), m, h, r);
    }
    std::optional<SdfFieldView> operator()(const shape::Cylinder& s) const {
      const float r = s.radius;
      const float h = s.half_height;
      if (!positive_finite(r) || !positive_finite(h)) return std::nullopt;
      return analytic_view<sdf::AnalyticCylinderField>(Vector3f(r, h, r), m, h, r);
    }
  };
  return std::visit(Visitor{container, margin}, side);
}

}  // namespace phys_collision::collision_tasks::sdf_pair_tester
