// The per-step surface-velocity entries of moving contact surfaces.

#include <gtest/gtest.h>

#include "tarven_testing/fault_message.hpp"
#include "tarvensim_collision/low/surface_vel/surface_vels.hpp"

namespace {

using tarvensim_collision::low::surface_vel::SurfaceVelEntry;
using tarvensim_collision::low::surface_vel::SurfaceVels;
using tarvensim_collision::low::surface_vel::SurfaceVelSpan;

TEST(SurfaceVels, EntriesAreFiledByLinkAndContact) {
  SurfaceVels vels;
  vels.add(3, 7, {5, {1, 0, 0}}, 2);
  vels.add(0, 7, {6, {0, -2, 0}}, 4);
  // The span gives the first entry, the number of entries and the last argument of `add`. Entries
  // stay in the order they were added: link 0 comes second, at position 1, although its key is the
  // smaller.
  EXPECT_EQ(vels.find(3, 7), (SurfaceVelSpan{0, 1, 2}));
  EXPECT_EQ(vels.find(0, 7), (SurfaceVelSpan{1, 1, 4}));
  EXPECT_FALSE(vels.find(3, 8));
  const auto entries = vels.entries_of(*vels.find(0, 7));
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0], (SurfaceVelEntry{6, {0, -2, 0}}));
}

TEST(SurfaceVels, ASecondEntryForOneKeyIsRefusedAndChangesNothing) {
  SurfaceVels vels;
  vels.add(3, 7, {5, {1, 0, 0}}, 2);
  // The refused entry differs from the stored one, and the count staying at 1 shows that the fault
  // comes before anything is appended.
  EXPECT_EQ(fault_message([&] { vels.add(3, 7, {9, {0, 1, 0}}, 2); }),
            "Surface velocity already exists for this link and contact index (3,7)");
  EXPECT_EQ(vels.entries.size(), 1u);
  vels.clear();
  EXPECT_TRUE(vels.empty());
  // Clearing must drop the key along with its entry, or the lookup would return a span of entries
  // no longer there.
  EXPECT_FALSE(vels.find(3, 7));
}

}  // namespace
