/*
 * Orders splats from far to near by turning view depths into integer keys and radix sorting
 * indices by them. The positions themselves are not moved; callers use the returned indices to
 * read their own arrays.
 */
#include "app_framework/gsplat/depth_sort.hpp"

#include <array>
#include <bit>
#include <cmath>

namespace app_framework::gsplat {

std::uint32_t back_to_front_key(float view_z) {
  const float distance = -view_z;
  // NaN gets the largest key and so lands at the end of the order.
  if (std::isnan(distance)) return 0xFFFFFFFFU;
  const auto bits = std::bit_cast<std::uint32_t>(distance);
  // Maps float order to unsigned order, then the return flips it so that far sorts first. Distance
  // 2 gives 0x3FFFFFFF and distance 1 gives 0x407FFFFF, so 2 comes first.
  const std::uint32_t ordered = (bits & 0x80000000U) ? ~bits : (bits | 0x80000000U);
  return ~ordered;
}

std::vector<std::uint32_t> radix_sort_indices(std::span<const std::uint32_t> keys) {
  std::vector<std::uint32_t> order(keys.size());
  std::vector<std::uint32_t> scratch(keys.size());
  for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  for (int shift = 0; shift < 32; shift += 8) {
    // Counts are stored one slot up, so the running sum leaves start[d] at the first output place
    // of digit d.
    std::array<std::uint32_t, 257> start{};
    for (const std::uint32_t index : order) ++start[((keys[index] >> shift) & 0xFFU) + 1];
    for (std::size_t digit = 1; digit < start.size(); ++digit) start[digit] += start[digit - 1];
    // Walking in the current order keeps ties stable, which the later, higher digits depend on.
    for (const std::uint32_t index : order) scratch[start[(keys[index] >> shift) & 0xFFU]++] = index;
    order.swap(scratch);
  }
  return order;
}

std::vector<std::uint32_t> sort_back_to_front(std::span<const Eigen::Vector3f> positions,
                                              const Eigen::Matrix4f& view_from_world) {
  std::vector<std::uint32_t> keys(positions.size());
  const Eigen::RowVector4f z_row = view_from_world.row(2);
  for (std::size_t i = 0; i < positions.size(); ++i)
    keys[i] = back_to_front_key(z_row.head<3>().dot(positions[i]) + z_row[3]);
  return radix_sort_indices(keys);
}

}  // namespace app_framework::gsplat
