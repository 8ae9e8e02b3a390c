// Of the contacts along a lying capsule's axis, those that bear it are kept: the upper
// hull of depth over place along the axis.

#include <cstdint>
#include <string>
#include <vector>

#include <Eigen/Core>
#include <gtest/gtest.h>

#include "phys_collision/concave_manifold/axis_supports.hpp"

namespace {

using namespace phys_collision::concave_manifold;
using Eigen::Vector3f;
using Contacts = phys_collision::SmallVector<ConcaveContact, 16>;

constexpr float RADIUS = 0.03f;

/// A contact `depth` deep at (x, y) on the ground, facing down into it.
struct Point {
  float x, y, depth;
};

Contacts contacts_at(const std::vector<Point>& points) {
  Contacts contacts;
  std::uint32_t id = 0;
  for (const Point& p : points) {
    contacts.push_back({Vector3f::Zero(), Vector3f(0.0f, 0.0f, -1.0f), Vector3f(p.x, p.y, 0.0f), p.depth, id++});
  }
  return contacts;
}

std::vector<std::uint32_t> ids(const Contacts& contacts) {
  std::vector<std::uint32_t> out;
  for (const ConcaveContact& c : contacts) out.push_back(c.feature_id);
  return out;
}

TEST(KeepAxisSupports, KeepsTheUpperHullOfDepthAlongTheAxis) {
  struct Case {
    std::string name;
    std::vector<Point> points;
    std::vector<std::uint32_t> kept;
  };
  const Case cases[] = {
      // A capsule 0.24 long in a hollow: its ends deep, the grid lines' and the crease's
      // crossings between them shallower than the chord (the crossing of the crease at
      // a grazing angle, 304 µm at x = −0.933, lies 94 µm under it).
      {"in a hollow, the ends",
       {{-0.9466f, 1e-4f, 4.13e-4f}, {-0.9331f, 0.0f, 3.04e-4f}, {-0.7143f, -1.5e-4f, 1.62e-4f},
        {-0.7141f, -1.5e-4f, 1.64e-4f}, {-0.7060f, -1.5e-4f, 2.81e-4f}},
       {0, 4}},
      // Across a ridge the crossing is the deepest point and bears the capsule.
      {"across a ridge, its crest too",
       {{-0.12f, 0.0f, 1e-4f}, {-0.05f, 0.0f, 3e-4f}, {0.0f, 0.0f, 4.9e-4f}, {0.06f, 0.0f, 2.2e-4f},
        {0.12f, 0.0f, 0.0f}},
       {0, 2, 4}},
      // On flat ground every point is as deep; the ends hold it, whatever the rounding.
      {"on flat ground, the ends",
       {{0.12f, 0.0f, 4.9e-4f}, {-0.02f, 0.0f, 4.9e-4f + 1e-7f}, {0.05f, 0.0f, 4.9e-4f}, {-0.12f, 0.0f, 4.9e-4f}},
       {0, 3}},
      // A point as deep as the chord to within 1e-5 of the length adds no support.
      {"a bend within the tolerance",
       {{-0.12f, 0.0f, 4e-4f}, {0.0f, 0.0f, 4e-4f + 2e-6f}, {0.12f, 0.0f, 4e-4f}},
       {0, 2}},
      {"a bend beyond the tolerance",
       {{-0.12f, 0.0f, 4e-4f}, {0.0f, 0.0f, 4e-4f + 3e-6f}, {0.12f, 0.0f, 4e-4f}},
       {0, 1, 2}},
      // Two faces under one end, not merged: the deeper bears it.
      {"two contacts at one place",
       {{-0.12f, 0.0f, 4e-4f}, {-0.12f, 0.0f, 4.5e-4f}, {0.12f, 0.0f, 4e-4f}},
       {1, 2}},
      // An end on a few faces spans less than the reach: it stands for one point.
      {"one end on three faces",
       {{0.0f, 0.0f, 4e-4f}, {0.01f, 0.01f, 1e-4f}, {-0.02f, 0.01f, 3e-4f}, {0.03f, -0.02f, 2e-4f}},
       {0, 1, 2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Contacts contacts = contacts_at(c.points);
    keep_axis_supports(contacts, 2 * RADIUS);
    EXPECT_EQ(ids(contacts), c.kept);
  }
}

TEST(KeepAxisSupports, TwoContactsStay) {
  Contacts contacts = contacts_at({{-0.12f, 0.0f, 4e-4f}, {0.12f, 0.0f, 1e-4f}});
  keep_axis_supports(contacts, 2 * RADIUS);
  EXPECT_EQ(ids(contacts), (std::vector<std::uint32_t>{0, 1}));
}

TEST(KeepAxisSupports, MoreThanTheInlineCapacityAreSorted) {
  // Twenty points of a capsule over a bump: depth 4.9e-4 − 0.02·x², deepest at the middle.
  std::vector<Point> points;
  for (int k = 0; k < 20; ++k) {
    const float x = -0.12f + 0.24f * static_cast<float>((k * 7) % 20) / 19.0f;
    points.push_back({x, 0.0f, 4.9e-4f - 0.02f * x * x});
  }
  Contacts contacts = contacts_at(points);
  keep_axis_supports(contacts, 2 * RADIUS);
  // Every point of the concave profile bends by more than the tolerance: all stay.
  EXPECT_EQ(contacts.size(), 20u);
}

}  // namespace
