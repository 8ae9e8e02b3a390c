/*
 * Carries contacts from a manifold frame through its rotation and translation into a fixed-size
 * manifold, and can restate each contact as seen from the other body.
 */
#include "phys_collision/concave_manifold/concave_manifold.hpp"

#include <algorithm>

namespace phys_collision::concave_manifold {
namespace {

/// R(q)·v = v + 2w (u × v) + 2 u × (u × v), u = (x, y, z).
Eigen::Vector3f rotate(const Eigen::Quaternionf& q, const Eigen::Vector3f& v) {
  const Eigen::Vector3f u = q.vec();
  const Eigen::Vector3f uv = u.cross(v);
  const Eigen::Vector3f uuv = u.cross(uv);
  return v + uv * (2.0f * q.w()) + uuv * 2.0f;
}

}  // namespace

ConcaveManifold ConcaveManifold::from_contacts(std::span<const FrameContact> contacts, const ManifoldFrame& frame) {
  ConcaveManifold manifold;
  // Contacts past DEFAULT_CONTACTS are dropped by input order, not by depth; empty input leaves
  // the loop unentered.
  const std::size_t taken = std::min(contacts.size(), DEFAULT_CONTACTS);
  for (std::size_t i = 0; i < taken; ++i) {
    ConcaveContact& out = manifold.contacts[i];
    out.offset_b = frame.offset_b;
    out.normal = rotate(frame.rotation, contacts[i].normal);
    out.offset = rotate(frame.rotation, contacts[i].point) + frame.translation;
    out.depth = contacts[i].depth;
    out.feature_id = static_cast<std::uint32_t>(i);
    if (frame.flipped) flip_concave_contact(out);
    manifold.count = i + 1;
  }
  return manifold;
}

void flip_concave_contact(ConcaveContact& contact) {
  // The offset goes first because it reads the normal and offset_b before they are negated. With
  // offset (0,1,0), normal (0,1,0), depth 0.5 and offset_b (0,2,0) it becomes (0,−0.5,0).
  contact.offset = contact.offset + contact.normal * contact.depth - contact.offset_b;
  contact.normal = -contact.normal;
  contact.offset_b = -contact.offset_b;
}

}  // namespace phys_collision::concave_manifold
