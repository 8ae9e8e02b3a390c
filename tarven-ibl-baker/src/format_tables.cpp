/*
 * Answers how many bytes a texel takes and how many channels it has for a Vulkan format, by
 * searching range tables keyed on the numeric VkFormat value. Both tables cover the same formats,
 * so a format added to one needs an entry in the other.
 */
#include "tarven_ibl_baker/format_tables.hpp"

#include <initializer_list>
#include <utility>

namespace IBLLib {

namespace {

/// Inclusive ranges of VkFormat values, each with its value.
struct Row {
  std::uint32_t value;
  std::initializer_list<std::pair<std::uint32_t, std::uint32_t>> ranges;
};

// Bytes per texel (per block for block-compressed formats).
const Row kSizeRows[] = {
    {1, {{1, 1}, {9, 10}, {13, 15}}},
    {2, {{2, 8}, {16, 17}, {20, 22}, {70, 71}, {74, 76}}},
    {3, {{23, 24}, {27, 31}, {34, 36}}},
    {4, {{37, 38}, {41, 45}, {48, 50}, {58, 59}, {62, 65}, {68, 69}, {77, 78}, {81, 83}, {98, 100}, {122, 122}}},
    {6, {{84, 85}, {88, 90}}},
    {8, {{91, 92}, {95, 97}, {101, 103}, {110, 112}, {131, 134}, {139, 140}, {147, 150}, {153, 154},
         {1000054000, 1000054007}}},
    {12, {{104, 106}}},
    {16, {{107, 109}, {113, 115}, {135, 138}, {141, 146}, {151, 152}, {155, 158}}},
    {24, {{116, 118}}},
    {32, {{119, 121}}},
};

const Row kChannelRows[] = {
    {1, {{9, 10}, {13, 15}, {70, 71}, {74, 76}, {98, 100}, {110, 112}, {139, 140}, {153, 154}}},
    {2, {{1, 1}, {16, 17}, {20, 22}, {77, 78}, {81, 83}, {101, 103}, {113, 115}, {141, 142}, {155, 156}}},
    {3, {{4, 5}, {23, 24}, {27, 31}, {34, 36}, {84, 85}, {88, 90}, {104, 106}, {116, 118}, {122, 122}, {131, 132},
         {143, 144}, {147, 148}}},
    {4, {{2, 3}, {6, 8}, {37, 38}, {41, 45}, {48, 50}, {58, 59}, {62, 65}, {68, 69}, {91, 92}, {95, 97}, {107, 109},
         {119, 121}, {133, 138}, {145, 146}, {149, 152}, {157, 158}, {1000054000, 1000054007}}},
};

// Scans the rows in order and returns the first match. No format sits in two rows of a table, so
// row order does not matter as long as new ranges keep that up. A format in no range, such as the
// depth formats, gives 0, which callers must expect.
template <std::size_t N>
std::uint32_t lookup(const Row (&rows)[N], VkFormat format) {
  const auto value = static_cast<std::uint32_t>(format);
  for (const Row& row : rows)
    for (const auto& [first, last] : row.ranges)
      if (value >= first && value <= last) return row.value;
  return 0;
}

}  // namespace

// VK_FORMAT_R16G16B16A16_SFLOAT is 97, which falls in 95 to 97 of the 8-byte row.
std::uint32_t getFormatSize(VkFormat format) { return lookup(kSizeRows, format); }

std::uint32_t getChannelCount(VkFormat format) { return lookup(kChannelRows, format); }

}  // namespace IBLLib
