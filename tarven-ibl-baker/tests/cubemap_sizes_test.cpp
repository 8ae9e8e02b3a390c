/*
 * Checks how computeCubemapSizes turns a panorama height and a requested resolution, level count
 * and distribution into the sizes of a cube, and how levelRoughness spreads roughness over the
 * levels. One loop runs a table of cases, in which an empty optional stands for a request that is
 * refused.
 */
#include <gtest/gtest.h>

#include "tarven_ibl_baker/ibl_lib.hpp"

namespace {

using IBLLib::computeCubemapSizes;

TEST(CubemapSizes, FollowThePanoramaAndTheLevelCount) {
  struct Case {
    const char* what;
    std::uint32_t height, resolution, levels, distribution;
    std::optional<IBLLib::CubemapSizes> expected;
  };
  // A resolution or level count of 0 is derived: height 1024 gives R = 1024 / 2 = 512, whose full
  // chain down to 1 has 10 levels, and the automatic count is one less, 9.
  const Case cases[] = {
      {"2048 x 1024, GGX, automatic", 1024, 0, 0, 1, IBLLib::CubemapSizes{512, 10, 9, 9}},
      {"Lambertian has one level", 1024, 0, 0, 0, IBLLib::CubemapSizes{512, 10, 9, 1}},
      {"R 256 with 9 levels", 32, 256, 9, 1, IBLLib::CubemapSizes{256, 9, 9, 9}},
      {"R 256 with 10 levels", 32, 256, 10, 1, std::nullopt},
      {"a 4 x 2 panorama with GGX: R 1, no levels", 2, 0, 0, 1, std::nullopt},
      {"a 4 x 2 panorama with Charlie", 2, 0, 0, 2, std::nullopt},
      {"a 4 x 2 panorama with Lambertian: a 1 x 1 cube", 2, 0, 0, 0, IBLLib::CubemapSizes{1, 1, 0, 1}},
      {"a panorama one pixel high: R 0", 1, 0, 0, 0, std::nullopt},
      {"an explicit single level", 32, 0, 1, 1, IBLLib::CubemapSizes{16, 5, 1, 1}},
      {"more levels than bits", 32, 16, 40, 1, std::nullopt},
  };
  for (const Case& c : cases) {
    const auto sizes = computeCubemapSizes(c.height, c.resolution, c.levels, c.distribution);
    ASSERT_EQ(sizes.has_value(), c.expected.has_value()) << c.what;
    // Both optionals are empty here, so there is nothing to dereference.
    if (!sizes) continue;
    EXPECT_EQ(sizes->resolution, c.expected->resolution) << c.what;
    EXPECT_EQ(sizes->sourceLevels, c.expected->sourceLevels) << c.what;
    EXPECT_EQ(sizes->mipLevels, c.expected->mipLevels) << c.what;
    EXPECT_EQ(sizes->outputLevels, c.expected->outputLevels) << c.what;
  }
}

TEST(CubemapSizes, EachLevelHasItsRoughnessAndASingleLevelIsSmooth) {
  EXPECT_EQ(IBLLib::levelRoughness(0, 5), 0.0f);
  // Roughness is level / (levels - 1), here 2 / 4 = 0.5; a single level would divide by 0 and is 0
  // instead.
  EXPECT_EQ(IBLLib::levelRoughness(2, 5), 0.5f);
  EXPECT_EQ(IBLLib::levelRoughness(4, 5), 1.0f);
  EXPECT_EQ(IBLLib::levelRoughness(0, 1), 0.0f);
}

}  // namespace
