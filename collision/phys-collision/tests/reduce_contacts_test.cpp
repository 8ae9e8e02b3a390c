// Reduction of a concave pair's contacts to four or to a pair's own limit, and concave manifolds
// built from contacts in a shape's frame.

#include <algorithm>
#include <cmath>
#include <vector>

#include <Eigen/Core>
#include <Eigen/Geometry>
#include <gtest/gtest.h>

#include "phys_collision/concave_manifold/concave_manifold.hpp"
#include "phys_collision/concave_manifold/reduce_contacts.hpp"

namespace {

using namespace phys_collision::concave_manifold;

ConcaveContact contact(Eigen::Vector3f offset, Eigen::Vector3f normal, float depth, std::uint32_t feature_id = 0) {
  return {Eigen::Vector3f(0.5f, 0.0f, 0.0f), normal, offset, depth, feature_id};
}

std::vector<std::uint32_t> feature_ids(const ConcaveManifold& manifold) {
  std::vector<std::uint32_t> ids;
  for (std::size_t i = 0; i < manifold.count; ++i) ids.push_back(manifold.contacts[i].feature_id);
  return ids;
}

TEST(ReduceContacts, NoContactGivesNone) { EXPECT_EQ(reduce_contacts({}).count, 0u); }

TEST(ReduceContacts, ContactsOnOnePointGiveTheDeepestOnly) {
  const Eigen::Vector3f p(0.3f, -0.2f, 0.1f);
  const std::vector<ConcaveContact> contacts{
      contact(p, Eigen::Vector3f::UnitY(), 0.1f, 0), contact(p, Eigen::Vector3f::UnitX(), 0.3f, 1),
      contact(p, Eigen::Vector3f::UnitZ(), 0.3f, 2), contact(p, Eigen::Vector3f::UnitY(), -0.2f, 3)};
  const ConcaveManifold reduced = reduce_contacts(contacts);
  ASSERT_EQ(reduced.count, 1u);
  // Equal scores: the earliest wins. The contact is copied whole.
  EXPECT_EQ(reduced.contacts[0].feature_id, 1u);
  EXPECT_EQ(reduced.contacts[0].normal, Eigen::Vector3f::UnitX());
  EXPECT_EQ(reduced.contacts[0].offset_b, Eigen::Vector3f(0.5f, 0.0f, 0.0f));
}

TEST(ReduceContacts, PicksTheDeepestThenTheMostDistinct) {
  // The deepest contact (1) comes first and its exact copy (2) never again; the
  // separated contact (5) adds nothing; of the rest, the one whose weakest
  // distinction from the chosen ones is strongest comes next (4, the farthest, then
  // 3, then 0).
  const std::vector<ConcaveContact> contacts{
      contact({0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, 0.05f, 0),
      contact({1.0f, 0.0f, 0.0f}, {0.6f, 0.8f, 0.0f}, 0.2f, 1),
      contact({1.0f, 0.0f, 0.0f}, {0.6f, 0.8f, 0.0f}, 0.2f, 2),
      contact({0.0f, 0.0f, 1.0f}, {0.0f, 0.8f, 0.6f}, 0.1f, 3),
      contact({-1.0f, 0.0f, 0.0f}, {-0.6f, 0.8f, 0.0f}, 0.1f, 4),
      contact({0.5f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, -0.01f, 5),
  };
  EXPECT_EQ(feature_ids(reduce_contacts(contacts)), (std::vector<std::uint32_t>{1, 4, 3, 0}));
}

/// A box flat on coplanar triangles: its corners and the triangles' vertices under it on a
/// 5 × 5 grid (ids row by row, the corners 0, 4, 20 and 24), one normal, one depth.
std::vector<ConcaveContact> box_flat_on_coplanar_triangles() {
  std::vector<ConcaveContact> contacts;
  std::uint32_t id = 0;
  for (const float x : {-0.1f, -0.05f, 0.0f, 0.05f, 0.1f}) {
    for (const float z : {-0.08f, -0.05f, 0.0f, 0.05f, 0.08f}) {
      contacts.push_back(contact({x, -0.05f, z}, {0.0f, 1.0f, 0.0f}, 0.0005f, id++));
    }
  }
  return contacts;
}

TEST(ReduceContacts, ContactsOfOneFaceKeepTheCornersOfTheirPatch) {
  // Every contact shares the normal, so only its place tells it apart: the four
  // corners are kept, not the deepest contact alone.
  const std::vector<ConcaveContact> contacts = box_flat_on_coplanar_triangles();
  std::vector<std::uint32_t> ids = feature_ids(reduce_contacts(contacts));
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids, (std::vector<std::uint32_t>{0, 4, 20, 24}));
}

TEST(ReduceContacts, ALimitOfEightKeepsTheCornersAndFourPointsBetweenThem) {
  // With room for eight: the corners first, then the points farthest from every chosen one.
  const std::vector<ConcaveContact> contacts = box_flat_on_coplanar_triangles();
  const std::vector<std::uint32_t> ids = feature_ids(reduce_contacts(contacts, 8));
  std::vector<std::uint32_t> corners(ids.begin(), ids.begin() + 4);
  std::sort(corners.begin(), corners.end());
  EXPECT_EQ(corners, (std::vector<std::uint32_t>{0, 4, 20, 24}));
  std::vector<std::uint32_t> sorted = ids;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(std::unique(sorted.begin(), sorted.end()) - sorted.begin(), 8);
}

TEST(ReduceContacts, AnInnerContactAHairDeeperThanTheCornersLosesTheFirstPickToARimCorner) {
  // A box's bottom on gently bulging ground: its corners 0.3 mm deep, a point inside
  // 25 µm deeper. Picked first, the inner point took a corner on one side and two more,
  // leaving the fourth corner out; a corner first keeps all four.
  std::vector<ConcaveContact> contacts;
  std::uint32_t id = 0;
  for (const float x : {-0.1f, 0.1f}) {
    for (const float z : {-0.08f, 0.08f}) contacts.push_back(contact({x, -0.05f, z}, {0.0f, 1.0f, 0.0f}, 3e-4f, id++));
  }
  contacts.push_back(contact({0.02f, -0.05f, 0.0f}, {0.0f, 1.0f, 0.0f}, 3.25e-4f, id++));
  const ConcaveManifold reduced = reduce_contacts(contacts);
  EXPECT_EQ(reduced.contacts[0].feature_id, 3u);  // the corner farthest along the extent axis
  std::vector<std::uint32_t> ids = feature_ids(reduced);
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids, (std::vector<std::uint32_t>{0, 1, 2, 3}));
}

TEST(ReduceContacts, ACopyOfTheLastChosenContactIsDropped) {
  const std::vector<ConcaveContact> contacts{
      contact({0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, 0.2f, 0),
      contact({0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, 0.2f, 1),
      contact({2.0f, 0.0f, 0.0f}, {0.6f, 0.8f, 0.0f}, 0.1f, 2),
  };
  EXPECT_EQ(feature_ids(reduce_contacts(contacts)), (std::vector<std::uint32_t>{0, 2}));
}

TEST(ReduceContacts, ManyContactsGiveAtMostFourDistinctOnes) {
  std::vector<ConcaveContact> contacts;
  for (std::uint32_t i = 0; i < 20; ++i) {
    const float angle = 0.31415927f * static_cast<float>(i);
    const Eigen::Vector3f radial(std::cos(angle), 0.0f, std::sin(angle));
    contacts.push_back(contact(radial, Eigen::Vector3f(0.6f * radial.x(), 0.8f, 0.6f * radial.z()),
                               0.1f + 0.001f * static_cast<float>(i), i));
  }
  const std::vector<std::uint32_t> ids = feature_ids(reduce_contacts(contacts));
  ASSERT_EQ(ids.size(), 4u);
  // The deepest comes first.
  EXPECT_EQ(ids[0], 19u);
  for (std::size_t i = 0; i < ids.size(); ++i) {
    for (std::size_t j = i + 1; j < ids.size(); ++j) EXPECT_NE(ids[i], ids[j]);
  }
  // A limit past the manifold's room keeps as many as it holds.
  EXPECT_EQ(reduce_contacts(contacts, 20).count, ConcaveManifold::MAX_CONTACTS);
}

TEST(ConcaveManifoldFromContacts, TakesTheFirstFourIntoThePairFrame) {
  std::vector<FrameContact> contacts;
  for (int i = 0; i < 6; ++i) {
    contacts.push_back({Eigen::Vector3f(1.0f, static_cast<float>(i), 0.0f), Eigen::Vector3f::UnitX(), 0.1f * i});
  }
  // A half turn about z: (x, y, z) ↦ (−x, −y, z), exact in single precision.
  const ManifoldFrame frame{Eigen::Quaternionf(0.0f, 0.0f, 0.0f, 1.0f), Eigen::Vector3f(0.0f, 0.0f, 2.0f),
                            Eigen::Vector3f(3.0f, 0.0f, 0.0f), false};
  const ConcaveManifold manifold = ConcaveManifold::from_contacts(contacts, frame);
  ASSERT_EQ(manifold.count, 4u);
  for (std::uint32_t i = 0; i < 4; ++i) {
    const ConcaveContact& c = manifold.contacts[i];
    EXPECT_EQ(c.feature_id, i);
    EXPECT_EQ(c.offset, Eigen::Vector3f(-1.0f, -static_cast<float>(i), 2.0f));
    EXPECT_EQ(c.normal, Eigen::Vector3f(-1.0f, 0.0f, 0.0f));
    EXPECT_EQ(c.depth, 0.1f * static_cast<float>(i));
    EXPECT_EQ(c.offset_b, Eigen::Vector3f(3.0f, 0.0f, 0.0f));
  }
}

TEST(ConcaveManifoldFromContacts, AFlippedFrameTurnsEachContactBack) {
  const std::vector<FrameContact> contacts{{Eigen::Vector3f(1.0f, 2.0f, 0.0f), Eigen::Vector3f::UnitY(), 0.5f}};
  const ManifoldFrame frame{Eigen::Quaternionf::Identity(), Eigen::Vector3f::Zero(), Eigen::Vector3f(0.0f, 4.0f, 0.0f),
                            true};
  const ConcaveManifold manifold = ConcaveManifold::from_contacts(contacts, frame);
  ASSERT_EQ(manifold.count, 1u);
  // offset + depth·normal − offset_b, with normal and offset of B reversed.
  EXPECT_EQ(manifold.contacts[0].offset, Eigen::Vector3f(1.0f, -1.5f, 0.0f));
  EXPECT_EQ(manifold.contacts[0].normal, Eigen::Vector3f(0.0f, -1.0f, 0.0f));
  EXPECT_EQ(manifold.contacts[0].offset_b, Eigen::Vector3f(0.0f, -4.0f, 0.0f));
  EXPECT_EQ(manifold.contacts[0].depth, 0.5f);
  // Unused contacts stay neutral.
  EXPECT_EQ(manifold.contacts[1].normal, Eigen::Vector3f::UnitX());
}

}  // namespace
