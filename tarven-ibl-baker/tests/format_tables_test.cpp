/*
 * Runs raw VkFormat numbers through getFormatSize and getChannelCount and compares both with a
 * table, in which a pair of zeros marks a format the functions do not list.
 */
#include <gtest/gtest.h>

#include "tarven_ibl_baker/format_tables.hpp"

namespace {

TEST(FormatTables, GiveTexelSizesAndChannelsOfTheListedFormatsAndZeroElsewhere) {
  struct Case {
    std::uint32_t format, size, channels;
  };
  // Sizes are bytes per texel: format 97 has 4 channels of 2 bytes, so 8. Channels do not follow
  // from the size, as format 1 holds 2 channels in 1 byte.
  const Case cases[] = {
      {37, 4, 4},   {97, 8, 4},    {109, 16, 4},  {0, 0, 0},      {1, 1, 2},       {4, 2, 3},   {11, 0, 0},
      {12, 0, 0},   {15, 1, 1},    {36, 3, 3},    {57, 0, 0},     {98, 4, 1},      {122, 4, 3}, {123, 0, 0},
      {130, 0, 0},  {131, 8, 3},   {133, 8, 4},   {139, 8, 1},    {142, 16, 2},    {158, 16, 4}, {159, 0, 0},
      {121, 32, 4}, {118, 24, 3},  {106, 12, 3},  {1000054000, 8, 4}, {1000054007, 8, 4}, {1000054008, 0, 0},
  };
  for (const Case& c : cases) {
    const auto format = static_cast<VkFormat>(c.format);
    EXPECT_EQ(IBLLib::getFormatSize(format), c.size) << c.format;
    EXPECT_EQ(IBLLib::getChannelCount(format), c.channels) << c.format;
  }
}

}  // namespace
