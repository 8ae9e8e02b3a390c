/*
 * Pins down how hull faces, given as a flat index list plus the start of each face, are split into
 * triangles sharing the face's first vertex. A face ends where the next begins, the last one at
 * the end of the list. next() hands out the triangle corners singly, while collect() gathers them.
 */
#include "phys_geom/convex_hull/fan_triangulation.hpp"

#include <vector>

#include <gtest/gtest.h>

#include "tarven_testing/fault_message.hpp"

namespace {

using phys_geom::convex_hull::FanTriangulation;
using Indices = std::vector<std::uint32_t>;

TEST(FanTriangulation, FansEachFaceFromItsFirstVertex) {
  struct Case { const char* name; Indices indices; Indices offsets; Indices expected; };
  // Five vertices give 5 − 2 = 3 triangles, so nine indices; offsets {0, 3} over 7 indices make
  // faces 0..3 and 3..7.
  const Case cases[] = {
      {"pentagon", {10, 11, 12, 13, 14}, {0}, {10, 11, 12, 10, 12, 13, 10, 13, 14}},
      {"triangle then quad", {0, 1, 2, 3, 4, 5, 6}, {0, 3}, {0, 1, 2, 3, 4, 5, 3, 5, 6}},
      {"no faces", {}, {}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(FanTriangulation(c.indices, c.offsets).collect(), c.expected) << c.name;
}

TEST(FanTriangulation, YieldsOneIndexAtATimeThenEnds) {
  const Indices indices = {7, 8, 9}, offsets = {0};
  FanTriangulation fan(indices, offsets);
  EXPECT_EQ(fan.next(), 7u);
  EXPECT_EQ(fan.next(), 8u);
  EXPECT_EQ(fan.next(), 9u);
  EXPECT_EQ(fan.next(), std::nullopt);
  // Once exhausted, the fan stays exhausted.
  EXPECT_EQ(fan.next(), std::nullopt);
}

TEST(FanTriangulation, MalformedFacesFault) {
  const Indices indices = {0, 1, 2, 3, 4};
  // With 5 indices, {0, 3} leaves face 1 just indices 3 and 4.
  const Indices two_vertices = {0, 3}, backwards = {3, 1}, past_end = {0, 9};
  EXPECT_EQ(fault_message([&] { FanTriangulation(indices, two_vertices).collect(); }),
            "hull face 1 has 2 vertices, a face needs at least 3");
  EXPECT_EQ(fault_message([&] { FanTriangulation(indices, backwards).collect(); }),
            "hull face 0 spans indices 3..1 outside the 5 face indices");
  EXPECT_EQ(fault_message([&] { FanTriangulation(indices, past_end).collect(); }),
            "hull face 0 spans indices 0..9 outside the 5 face indices");
}

}  // namespace
