#include "support/fcl_oracle.hpp"

#include <algorithm>
#include <stdexcept>

#include <fcl/narrowphase/collision.h>
#include <fcl/narrowphase/distance.h>

namespace motion_planner_testing {

namespace {

using tarvensim_core::model::collider::Shape;

/// The collider's FCL shape; an infinite plane becomes a 20 m slab below z = 0 of
/// its frame, far larger than anything the arm reaches.
std::shared_ptr<fcl::CollisionGeometryd> shape_of(const Shape& shape, fcl::Transform3d& slab_offset) {
  slab_offset.setIdentity();
  if (const auto* s = std::get_if<Shape::Sphere>(&shape.value)) return std::make_shared<fcl::Sphered>(s->radius);
  if (const auto* c = std::get_if<Shape::Capsule>(&shape.value)) {
    return std::make_shared<fcl::Capsuled>(c->radius, 2.0 * c->half_height);
  }
  if (const auto* c = std::get_if<Shape::Cylinder>(&shape.value)) {
    return std::make_shared<fcl::Cylinderd>(c->radius, 2.0 * c->half_height);
  }
  if (const auto* b = std::get_if<Shape::Cuboid>(&shape.value)) {
    const Eigen::Vector3d size = 2.0 * b->half_extents.cast<double>();
    return std::make_shared<fcl::Boxd>(size);
  }
  if (std::holds_alternative<Shape::InfinitePlane>(shape.value)) {
    slab_offset.translation() = Eigen::Vector3d(0, 0, -1.0);
    return std::make_shared<fcl::Boxd>(20.0, 20.0, 2.0);
  }
  throw std::runtime_error("shape without an FCL counterpart in the fixture");
}

}  // namespace

struct FclOracle::Objects {
  std::vector<std::unique_ptr<fcl::CollisionObjectd>> objects;
  std::vector<fcl::Transform3d> shape_offsets;
};

FclOracle::FclOracle(const tarvensim_core::model::scene::LowPhyScene& scene)
    : scene_(scene), objects_(std::make_unique<Objects>()) {
  for (const auto& collider : scene.colliders) {
    fcl::Transform3d offset;
    auto geometry = shape_of(collider.shape, offset);
    objects_->objects.push_back(std::make_unique<fcl::CollisionObjectd>(geometry));
    objects_->shape_offsets.push_back(offset);
  }
}

FclOracle::~FclOracle() = default;

void FclOracle::place(std::span<const velkora_math::spatial::transform::PluckerTransform> transforms) {
  for (std::size_t i = 0; i < scene_.colliders.size(); ++i) {
    const auto& c = scene_.colliders[i];
    const std::uint64_t node =
        c.parent.kind == tarvensim_core::model::collider::BodyKind::Link ? c.parent.index
                                                                        : scene_.links.size() + c.parent.index;
    const auto& body = transforms[node];
    // The body's world rotation is Eᵀ; its origin is r.
    fcl::Transform3d world = fcl::Transform3d::Identity();
    world.linear() = body.rotation.transpose().cast<double>();
    world.translation() = body.translation.cast<double>();
    fcl::Transform3d local = fcl::Transform3d::Identity();
    local.linear() = c.rotation.toRotationMatrix().cast<double>();
    local.translation() = c.translation.cast<double>();
    objects_->objects[i]->setTransform(world * local * objects_->shape_offsets[i]);
    objects_->objects[i]->computeAABB();
  }
}

double FclOracle::signed_distance(std::uint64_t a, std::uint64_t b) const {
  const auto& oa = *objects_->objects.at(a);
  const auto& ob = *objects_->objects.at(b);
  fcl::CollisionRequestd request(8, true);
  fcl::CollisionResultd result;
  fcl::collide(&oa, &ob, request, result);
  if (result.isCollision()) {
    double depth = 0.0;
    for (std::size_t k = 0; k < result.numContacts(); ++k) {
      depth = std::max(depth, result.getContact(k).penetration_depth);
    }
    return -depth;
  }
  fcl::DistanceRequestd distance_request;
  fcl::DistanceResultd distance_result;
  fcl::distance(&oa, &ob, distance_request, distance_result);
  return distance_result.min_distance;
}

}  // namespace motion_planner_testing
