#include "phys_collision/height_field/plugin.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>

#include "phys_collision/collision_tasks/batch_kind.hpp"
#include "phys_collision/collision_tasks/pair_item.hpp"
#include "phys_collision/concave_manifold/concave_manifold.hpp"
#include "phys_collision/shapes/convex_hull.hpp"
#include "phys_collision/shapes/shape.hpp"
#include "phys_collision/shapes/triangle.hpp"
#include "tarven_utils/fault.hpp"
#include "tarven_utils/float_ops.hpp"

namespace phys_collision::height_field::plugin {

namespace {

namespace cs = shapes::shape;
using collision_tasks::PairHandle;
using collision_tasks::batches::BatchKind;
using collision_tasks::batches::PairItem;
using phys_geom::aabb3::Aabb3;
using shapes::triangle::Triangle;

constexpr float FLOAT_MAX = std::numeric_limits<float>::max();

Aabb3 symmetric_box(const Eigen::Vector3f& half) { return {-half, half}; }

/// The partner's box in its own frame; absent for kinds that have no triangle batch
/// (infinite planes, height fields, SDF shapes).
std::optional<Aabb3> partner_box(const cs::Shape& partner, const shapes::container::ShapeContainer& container) {
  if (const auto* s = partner.get<cs::Cuboid>()) return symmetric_box(s->half_extents);
  if (const auto* s = partner.get<cs::Sphere>()) return symmetric_box(Eigen::Vector3f::Constant(s->radius));
  if (const auto* s = partner.get<cs::Capsule>())
    return symmetric_box({s->radius, s->half_height + s->radius, s->radius});
  if (const auto* s = partner.get<cs::Cylinder>()) return symmetric_box({s->radius, s->half_height, s->radius});
  if (const auto* s = partner.get<cs::Ellipsoid>()) return symmetric_box(s->semi_axes);
  if (const auto* s = partner.get<cs::ConvexHull>()) {
    const auto* hulls = container.find_set<shapes::convex_hull::ConvexHull>(shapes::container::CONVEX_HULL_SET_KEY);
    const auto* hull = hulls == nullptr ? nullptr : hulls->get(s->shape_id);
    if (hull == nullptr) tarven_utils::fault("hull must exist");
    return hull->compute_aabb();
  }
  return std::nullopt;
}

/// ⌊max(value, 0)/size⌋ as an index (NaN counts as 0, huge values saturate).
std::size_t cell_index(float value, float size) {
  return tarven_utils::saturating_cast<std::size_t>(std::floor(tarven_utils::fmax(value, 0.0f) / size));
}

/// The triangle's bound (its x and z ranges, y from −FLT_MAX to its top) meets the
/// box, all comparisons strict; a triangle with a non-finite vertex never does.
bool overlaps(const Triangle& t, const Aabb3& box) {
  if (!t.a.allFinite() || !t.b.allFinite() || !t.c.allFinite()) return false;
  const Eigen::Vector3f lo = t.a.cwiseMin(t.b).cwiseMin(t.c);
  const Eigen::Vector3f hi = t.a.cwiseMax(t.b).cwiseMax(t.c);
  return lo.x() < box.max.x() && hi.x() > box.min.x() && lo.z() < box.max.z() && hi.z() > box.min.z() &&
         hi.y() > box.min.y() && box.max.y() > -FLOAT_MAX;
}

/// How many contacts the pair keeps. Where a cell is at least 0.4 of the width of the
/// partner's bound, its bottom lies on a few triangles, whose planes meet in creases
/// under it: it rests on corners, grid nodes and crossings of its rim with the grid
/// lines about as deep, and any four of them tilt it towards the others until another
/// four are the deepest (a box of 0.2 m on cells of 0.2 m rocked at 2e-3 m/s). Eight
/// hold it. On finer cells the ground under it is nearly one plane: four corner points
/// hold it, and more would take turns among points about as deep from step to step,
/// each set tilting it its own way (eight on cells of 0.025 m: up to 1e-3 m/s). The
/// bound widens as the body tilts, so a body resting right at the bar takes turns
/// between four and eight: a bar of 0.5 rocked a box 0.2 m long on cells of 0.1 m.
std::size_t contacts_kept(const shape::HeightField& field, const Aabb3& partner) {
  const float cell = std::fmin(field.cell_size_x(), field.cell_size_z());
  const float extent = std::fmax(partner.max.x() - partner.min.x(), partner.max.z() - partner.min.z());
  return cell >= 0.4f * extent ? concave_manifold::ConcaveManifold::MAX_CONTACTS
                               : concave_manifold::ConcaveManifold::DEFAULT_CONTACTS;
}

/// Appends the child item of one triangle to the partner's batch: partner first for
/// spheres, capsules, cuboids and ellipsoids (offset field − partner, the caller's
/// flip), triangle first for cylinders and hulls (offset partner − field, flip
/// inverted).
class ChildWriter {
public:
  ChildWriter(collision_plugin::PairGenerateContext& context, const MidPhaseResult& mid, PairHandle handle)
      : context_(context), mid_(mid), handle_(handle) {}

  void push(const cs::Shape& partner, const Triangle& triangle) {
    if (const auto* s = partner.get<cs::Sphere>()) return partner_first<BatchKind::SphereHFieldTriangle>(*s, triangle);
    if (const auto* s = partner.get<cs::Capsule>())
      return partner_first<BatchKind::CapsuleHFieldTriangle>(*s, triangle);
    if (const auto* s = partner.get<cs::Cuboid>()) return partner_first<BatchKind::CuboidHFieldTriangle>(*s, triangle);
    if (const auto* s = partner.get<cs::Ellipsoid>())
      return partner_first<BatchKind::EllipsoidHFieldTriangle>(*s, triangle);
    if (const auto* s = partner.get<cs::Cylinder>())
      return triangle_first<BatchKind::HFieldTriangleCylinder>(triangle, *s);
    if (const auto* s = partner.get<cs::ConvexHull>())
      return triangle_first<BatchKind::HFieldTriangleConvexHull>(triangle, *s);
    tarven_utils::fault("unsupported height field partner");
  }

private:
  template <BatchKind K, class Partner>
  void partner_first(const Partner& partner, const Triangle& triangle) {
    context_.batches.batch<K>().push_back(PairItem<Partner, Triangle>{
        partner, triangle, mid_.partner_orientation, mid_.field_orientation, mid_.offset, handle_, context_.margin,
        context_.flipped});
  }

  template <BatchKind K, class Partner>
  void triangle_first(const Triangle& triangle, const Partner& partner) {
    context_.batches.batch<K>().push_back(PairItem<Triangle, Partner>{
        triangle, partner, mid_.field_orientation, mid_.partner_orientation, Eigen::Vector3f(-mid_.offset), handle_,
        context_.margin, !context_.flipped});
  }

  collision_plugin::PairGenerateContext& context_;
  const MidPhaseResult& mid_;
  PairHandle handle_;
};

}  // namespace

std::unique_ptr<collision_plugin::CollisionShapePlugin> HeightFieldPlugin::clone_box() const {
  return std::make_unique<HeightFieldPlugin>(*this);
}

void HeightFieldPlugin::on_pair_generate(collision_plugin::PairGenerateContext& context,
                                         const collision_tasks::batches::ShapePairInput& pair,
                                         const shapes::container::ShapeContainer* container) {
  if (container == nullptr) tarven_utils::fault("shape container is required for height fields");
  const auto* fields = container->find_set<shape::HeightField>(PLUGIN_ID);
  const auto* field = fields == nullptr ? nullptr : fields->get(context.plugin_shape);
  if (field == nullptr) tarven_utils::fault("height field must exist");

  // Planes and other height fields have no triangle batch: no children, no report.
  const std::optional<Aabb3> box = partner_box(context.other_shape, *container);
  if (!box) return;

  const PairHandle handle = context.reduction.create_reduction_pair(context.pair_id);
  context.set_to_concave_reduction(handle);
  // A capsule's contacts stand r − d off the ground from points of its axis: a point
  // over a crease is claimed by the triangles of both faces (held once), and a lying
  // capsule rests on the deepest points of its axis (the others are left out).
  if (const auto* capsule = context.other_shape.get<cs::Capsule>()) {
    context.reduction.concave_entry(handle).one_point_reach = 2.0f * capsule->radius;
  }

  MidPhaseResult mid;
  Eigen::Quaternionf orientation_a = pair.orientation_a;
  mid_phase(mid, *field, pair.offset_b, orientation_a, pair.orientation_b, *box, context.flipped);
  context.reduction.concave_entry(handle).max_contacts = contacts_kept(*field, mid.box);
  // On finer cells too, four can leave a deep point outside their polygon where the
  // ground bends: eight there (a box on cells a third of its length rocked at 3.5e-3 m/s).
  context.reduction.concave_entry(handle).covering_contacts = concave_manifold::ConcaveManifold::MAX_CONTACTS;

  ChildWriter writer(context, mid, handle);
  std::uint64_t children = 0;
  for (std::size_t c = mid.first_column; c <= mid.last_column && c + 1 < field->column_count(); ++c) {
    for (std::size_t r = mid.first_row; r <= mid.last_row && r + 1 < field->row_count(); ++r) {
      const auto triangles = field->get_triangles(c, r);
      for (const Triangle& triangle : *triangles) {
        if (!overlaps(triangle, mid.box)) continue;
        writer.push(context.other_shape, triangle);
        ++children;
      }
    }
  }
  context.reduction.concave_entry(handle).expected_children = children;
}

void HeightFieldPlugin::mid_phase(MidPhaseResult& result, const shape::HeightField& field,
                                  const Eigen::Vector3f& offset_b, Eigen::Quaternionf& orientation_a,
                                  const Eigen::Quaternionf& orientation_b, const Aabb3& partner_box, bool flipped) {
  const Eigen::Vector3f e = flipped ? Eigen::Vector3f(-offset_b) : offset_b;
  const Eigen::Quaternionf partner = flipped ? orientation_b : orientation_a;
  orientation_a = flipped ? orientation_a : orientation_b;
  const Eigen::Quaternionf& field_q = orientation_a;

  const Eigen::Quaternionf inverse = field_q.conjugate();
  const Eigen::Matrix3f rotation = (inverse * partner).toRotationMatrix();
  const Eigen::Vector3f translation = inverse * Eigen::Vector3f(-e);
  Aabb3 box{Eigen::Vector3f::Constant(FLOAT_MAX), Eigen::Vector3f::Constant(-FLOAT_MAX)};
  for (int corner = 0; corner < 8; ++corner) {
    const Eigen::Vector3f local((corner & 1) ? partner_box.max.x() : partner_box.min.x(),
                                (corner & 2) ? partner_box.max.y() : partner_box.min.y(),
                                (corner & 4) ? partner_box.max.z() : partner_box.min.z());
    const Eigen::Vector3f p = rotation * local + translation;
    box.min = box.min.cwiseMin(p);
    box.max = box.max.cwiseMax(p);
  }

  const Eigen::Vector3f& h = field.offset();
  result.partner_orientation = partner;
  result.field_orientation = field_q;
  result.box = box;
  result.first_column = cell_index(box.min.x() + h.x(), field.cell_size_x());
  result.first_row = cell_index(box.min.z() + h.z(), field.cell_size_z());
  result.last_column = std::min(field.column_count(), cell_index(box.max.x() + h.x(), field.cell_size_x()));
  result.last_row = std::min(field.row_count(), cell_index(box.max.z() + h.z(), field.cell_size_z()));
  result.offset = e;
  result.flipped = flipped;
}

}  // namespace phys_collision::height_field::plugin
