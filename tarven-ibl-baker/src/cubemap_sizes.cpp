#include <bit>

#include "tarven_ibl_baker/ibl_lib.hpp"

namespace IBLLib {

std::optional<CubemapSizes> computeCubemapSizes(std::uint32_t panoramaHeight, std::uint32_t cubemapResolution,
                                                std::uint32_t mipLevelCount, std::uint32_t distribution) {
  const std::uint32_t resolution = cubemapResolution != 0 ? cubemapResolution : panoramaHeight / 2;
  // Checked before any logarithm or shift: R = 0 has no chain, and n = 0 (R = 1 with
  // automatic levels) would shift by −1.
  if (resolution == 0) return std::nullopt;
  const auto fullChain = static_cast<std::uint32_t>(std::bit_width(resolution));  // floor(log2 R) + 1
  const std::uint32_t mipLevels = mipLevelCount != 0 ? mipLevelCount : fullChain - 1;
  const std::uint32_t outputLevels = distribution == 0 ? 1 : mipLevels;
  if (outputLevels == 0 || outputLevels - 1 >= 32 || (resolution >> (outputLevels - 1)) == 0) return std::nullopt;
  return CubemapSizes{resolution, fullChain, mipLevels, outputLevels};
}

float levelRoughness(std::uint32_t level, std::uint32_t levelCount) {
  return levelCount > 1 ? static_cast<float>(level) / static_cast<float>(levelCount - 1) : 0.0f;
}

}  // namespace IBLLib
