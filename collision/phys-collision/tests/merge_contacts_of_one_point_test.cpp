// Contacts that stand for one point of a height field's partner, claimed by the
// triangles of two faces, are held once.

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <Eigen/Core>
#include <gtest/gtest.h>

#include "phys_collision/concave_manifold/merge_contacts_of_one_point.hpp"

namespace {

using namespace phys_collision::concave_manifold;
using Eigen::Vector3f;
using Contacts = phys_collision::SmallVector<ConcaveContact, 16>;

constexpr float RADIUS = 0.03f;

/// The contact of the face with unit normal `n` (pointing into the ground) under the
/// axis point `axis`, `depth` deep: its point stands r − d from the axis along n.
ConcaveContact face_contact(const Vector3f& axis, const Vector3f& n, float depth, std::uint32_t id) {
  return {Vector3f::Zero(), n, axis + n * (RADIUS - depth), depth, id};
}

/// The two faces of a crease along x, each rising at `slope` away from it.
Vector3f face(float slope, float side) { return Vector3f(0.0f, side * slope, -1.0f).normalized(); }

TEST(MergeContactsOfOnePoint, TwoFacesUnderOneAxisPointGiveOneContactBetweenThem) {
  struct Case {
    std::string name;
    float slope;
    float depth_a, depth_b;
  };
  const Case cases[] = {
      {"shallow crease, equal depths", 4e-3f, 4.9e-4f, 4.9e-4f},
      {"steep crease, equal depths", 0.1f, 5e-4f, 5e-4f},
      {"shallow crease, the second deeper", 4e-3f, 4.8e-4f, 4.9e-4f},
      {"one face short of touching", 4e-3f, -2e-4f, 3e-4f},
  };
  const Vector3f axis(-0.665f, 2e-6f, 0.031f);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Vector3f a = face(c.slope, 1.0f), b = face(c.slope, -1.0f);
    Contacts contacts;
    contacts.push_back(face_contact(axis, a, c.depth_a, 1));
    contacts.push_back(face_contact(axis, b, c.depth_b, 2));
    merge_contacts_of_one_point(contacts, 2 * RADIUS);
    ASSERT_EQ(contacts.size(), 1u);
    const ConcaveContact& m = contacts[0];
    EXPECT_EQ(m.depth, std::fmax(c.depth_a, c.depth_b));
    EXPECT_EQ(m.feature_id, c.depth_a >= c.depth_b ? 1u : 2u);
    // The depth-weighted mean normal, its point r − d from the same axis point.
    const Vector3f mean = (a * std::fmax(c.depth_a, 0.0f) + b * std::fmax(c.depth_b, 0.0f)).normalized();
    EXPECT_LT((m.normal - mean).norm(), 1e-6f);
    EXPECT_LT((m.offset - m.normal * (RADIUS - m.depth) - axis).norm(), 1e-6f);
  }
}

TEST(MergeContactsOfOnePoint, ContactsOfOtherPointsOrOfOneFaceStay) {
  const Vector3f a = face(4e-3f, 1.0f), b = face(4e-3f, -1.0f);
  const Vector3f axis(-0.665f, 0.0f, 0.031f);
  struct Case {
    std::string name;
    ConcaveContact second;
  };
  const Case cases[] = {
      {"the other face under another point of the axis", face_contact(axis + Vector3f(-0.01f, 0, 0), b, 4.9e-4f, 2)},
      {"the other face 2 mm along the crease", face_contact(axis + Vector3f(0.002f, 0, 0), b, 4.9e-4f, 2)},
      {"one face, another point", face_contact(axis + Vector3f(0.1f, 0, 0), a, 4.9e-4f, 2)},
      {"one face, the same point", face_contact(axis, a, 4.9e-4f, 2)},
      {"a point beyond the reach", {Vector3f::Zero(), b, axis + b * (5 * RADIUS), 4.9e-4f, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Contacts contacts;
    contacts.push_back(face_contact(axis, a, 4.9e-4f, 1));
    contacts.push_back(c.second);
    merge_contacts_of_one_point(contacts, 2 * RADIUS);
    ASSERT_EQ(contacts.size(), 2u);
    EXPECT_EQ(contacts[0].feature_id, 1u);
    EXPECT_EQ(contacts[1].feature_id, 2u);
    EXPECT_EQ(contacts[0].normal, a);
  }
}

TEST(MergeContactsOfOnePoint, EachPairOfAnAxisIsMergedAndTheOrderKept) {
  // Both ends of an axis over a crease, each claimed by both faces, with a contact of
  // one face between them: one contact per end, in the order of the first of each.
  const Vector3f a = face(4e-3f, 1.0f), b = face(4e-3f, -1.0f);
  const Vector3f end0(-0.905f, 0.0f, 0.031f), end1(-0.665f, 0.0f, 0.031f);
  Contacts contacts;
  contacts.push_back(face_contact(end0, a, 4.9e-4f, 0));
  contacts.push_back(face_contact(end1, a, 4.9e-4f, 1));
  contacts.push_back(face_contact((end0 + end1) / 2, a, 1e-4f, 2));
  contacts.push_back(face_contact(end1, b, 4.8e-4f, 3));
  contacts.push_back(face_contact(end0, b, 4.8e-4f, 4));
  merge_contacts_of_one_point(contacts, 2 * RADIUS);
  std::vector<std::uint32_t> ids;
  for (const ConcaveContact& c : contacts) ids.push_back(c.feature_id);
  EXPECT_EQ(ids, (std::vector<std::uint32_t>{0, 1, 2}));
}

}  // namespace
