/*
 * Resolves the object a sensor names, be it a link, a link's inertia, a geometry or a site, to the
 * user link it is attached to and its pose on that link. resolve_site_loc_and_ref builds on this:
 * it turns the sensed object into a low-level location and the reference into world, local or
 * another object's frame. Frames that are needed are appended to the caller's vector, and the
 * results refer to them by index, so that vector must keep its order.
 */
#include "tarvensim_sensors/builtin/builder/object_resolve.hpp"

#include <cmath>
#include <variant>

#include <Eigen/Geometry>
#include <fmt/core.h>

#include "identity_tolerance.hpp"
#include "tarven_utils/fault.hpp"
#include "tarvensim_hl/model/inertial/inertial.hpp"

namespace tarvensim_sensors::builtin::builder {

namespace {

namespace vsd = velkora_scene_descriptor::sensor;
using tarvensim_sensors::model::SensedObject;
using tarvensim_sensors::model::SensedObjectKind;

using tolerances::kIdentityTolerance;

std::expected<std::uint64_t, std::string> link_named(const ObjectTables& tables, const std::string& name) {
  const auto found = tables.apparent.link_names.find(name);
  if (found == tables.apparent.link_names.end()) return std::unexpected(fmt::format("invalid link name: {}", name));
  return found->second;
}

/// The centre of mass and the principal axes of the inertia about it, as a pose on
/// the link: J_c = J_o − m(|c|²E − c cᵀ) moves the origin's inertia to the centre.
ObjectPose principal_frame(const velkora_math::spatial::spatial_inertia::RigidBodyInertia& inertia) {
  const Eigen::Vector3f c = inertia.center_of_mass();
  // With m = 2 and c = (1, 0, 0) the bracket is diag(0, 1, 1), so 2 is taken off the y and z
  // moments and the x moment stays.
  const Eigen::Matrix3f j =
      inertia.inertia.to_matrix() - inertia.mass * (c.squaredNorm() * Eigen::Matrix3f::Identity() - c * c.transpose());
  // The matrix is symmetric, so the upper triangle, passed row by row, describes it fully. Only
  // the axes are used afterwards; the moments are dropped.
  const auto [moments, axes] =
      tarvensim_hl::model::inertial::compute_diagonal_inertia({j(0, 0), j(0, 1), j(0, 2), j(1, 1), j(1, 2), j(2, 2)});
  return {axes.normalized().toRotationMatrix(), c};
}

}  // namespace

// An empty attachment in the result means the object hangs on no link, and an empty pose means it
// coincides with the link origin.
std::expected<ResolvedObject, std::string> resolve_obj_type_name(const ObjectTables& tables,
                                                                 const vsd::ObjectType& object) {
  if (const auto* inertial = std::get_if<vsd::LinkInertiaObject>(&object)) {
    const auto link = link_named(tables, inertial->value);
    if (!link) return std::unexpected(link.error());
    // An unknown name is an input error and is returned, but a known link without an inertia means
    // the tables disagree with each other, which is a fault.
    if (*link >= tables.inertias.inertias.size()) {
      tarven_utils::fault(fmt::format("link {} beyond {} link inertias", *link, tables.inertias.inertias.size()));
    }
    return ResolvedObject{*link, principal_frame(tables.inertias.inertias[*link]),
                          SensedObject{SensedObjectKind::Link, *link}};
  }
  if (const auto* own = std::get_if<vsd::LinkObject>(&object)) {
    const auto link = link_named(tables, own->value);
    if (!link) return std::unexpected(link.error());
    return ResolvedObject{*link, std::nullopt, SensedObject{SensedObjectKind::Link, *link}};
  }
  if (const auto* geom = std::get_if<vsd::GeomObject>(&object)) {
    const auto found = tables.apparent.geom_names.find(geom->value);
    if (found == tables.apparent.geom_names.end()) {
      return std::unexpected(fmt::format("Geom name: '{}' not found in the model", geom->value));
    }
    const auto& entry = tables.apparent.geoms.at(found->second);
    const Eigen::Quaternionf q = entry.geometry.orientation;
    const Eigen::Vector3f t = entry.geometry.position;
    // q and -q are the same rotation, so |w| is used: for w = -1 and a zero vector part the angle
    // is 0, where the signed w would give 2π. atan2 depends only on the ratio, so q need not be
    // normalised yet.
    const float angle = 2.0f * std::atan2(q.vec().norm(), std::abs(q.w()));
    std::optional<ObjectPose> pose;
    // The condition is written as a negation so that a NaN, which fails every comparison, keeps
    // its pose instead of passing as the identity.
    if (!(angle < kIdentityTolerance && (t.array().abs() < kIdentityTolerance).all())) {
      pose = ObjectPose{q.normalized().toRotationMatrix(), t};
    }
    return ResolvedObject{entry.owner, pose, SensedObject{SensedObjectKind::Geometry, found->second}};
  }
  const auto& site_name = std::get<vsd::SiteObject>(object).value;
  const auto found = tables.sites.name_to_index.find(site_name);
  if (found == tables.sites.name_to_index.end()) return std::unexpected(std::string("invalid site name"));
  const auto& site = tables.sites.sites.at(found->second);
  // The site's pose is kept even when it is the identity; resolve_loc tests for that once the pose
  // is expressed in the low-level link.
  return ResolvedObject{site.link, ObjectPose{site.local_rotation, site.descriptor.position},
                        SensedObject{SensedObjectKind::Site, found->second}};
}

std::expected<std::pair<low::SensorLocation, low::SensorReference>, std::string> resolve_site_loc_and_ref(
    const ObjectTables& tables, const vsd::ObjectType& object, const vsd::FrameSensorRef& reference,
    std::vector<tarvensim_sensors::low::model::SensorFrame>& frames) {
  const auto sensed = resolve_obj_type_name(tables, object);
  if (!sensed) return std::unexpected(sensed.error());
  // The sensed object is placed first, so its frame, if it needs one, comes before the reference's
  // frame in the vector. The later append leaves the stored index valid.
  const auto location = resolve_loc(tables.apparent.low_link_maps, sensed->attachment, sensed->pose, frames);
  if (!location) return std::unexpected(location.error());
  if (std::holds_alternative<vsd::WorldFrame>(reference)) {
    // World and local references point at no frame, so their index is just 0.
    return std::pair{*location, low::SensorReference{low::SensorReference::Tag::World, 0}};
  }
  if (std::holds_alternative<vsd::LocalFrame>(reference)) {
    return std::pair{*location, low::SensorReference{low::SensorReference::Tag::Local, 0}};
  }
  const auto other = resolve_obj_type_name(tables, std::get<vsd::ObjectFrame>(reference).value);
  if (!other) return std::unexpected(other.error());
  // The reference always gets its own frame, even on a link origin; the only way
  // this fails is a mocap link.
  const auto frame =
      resolve_site_frame(tables.apparent.low_link_maps, other->attachment, other->pose.value_or(ObjectPose{}), frames);
  if (!frame) return std::unexpected(std::string("sensor reference to a mocap link is not supported"));
  return std::pair{*location, low::SensorReference{low::SensorReference::Tag::Object, *frame}};
}

}  // namespace tarvensim_sensors::builtin::builder
