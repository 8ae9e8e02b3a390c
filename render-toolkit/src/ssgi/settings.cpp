/*
 * Converts the requested SSGI resolution into a variant index or a supported scale, raises the
 * scale for large pixel counts, and registers the settings types for reflection at load.
 */
#include "render_toolkit/ssgi/settings.hpp"

#include <algorithm>
#include <bit>

#include "app_framework/reflect/type_registry.hpp"

namespace render_toolkit::ssgi {

// Takes the exponent of a power-of-two enum value: 1 gives 0, 2 gives 1, 4 gives 2.
std::uint32_t variant_index(ScreenSpaceGlobalIlluminationResolution resolution) {
  return static_cast<std::uint32_t>(std::countr_zero(static_cast<std::uint8_t>(resolution)));
}

// Rounds up to 1, 2, 4 or 8, the last being the cap: 0 gives 1, 3 gives 4, 100 gives 8.
std::uint32_t snap_resolution_scale(std::uint32_t requested) {
  if (requested < 2) return 1;
  if (requested == 2) return 2;
  if (requested <= 4) return 4;
  return 8;
}

// The pixel count sets a floor under the snapped request. Limits are exclusive: exactly 2560 ×
// 1440 with a request of 1 gives 2, one pixel more gives 4.
std::uint32_t effective_resolution_scale(std::uint64_t pixel_count, std::uint32_t requested) {
  const std::uint32_t snapped = snap_resolution_scale(requested);
  if (pixel_count > 7680ull * 4320) return 8;
  if (pixel_count > 2560ull * 1440) return std::max(snapped, 4u);
  if (pixel_count > 1920ull * 1080) return std::max(snapped, 2u);
  return snapped;
}

}  // namespace render_toolkit::ssgi

APP_FRAMEWORK_REFLECT_AT_LOAD(render_toolkit::ssgi::ScreenSpaceGlobalIllumination, register_component);
APP_FRAMEWORK_REFLECT_AT_LOAD(render_toolkit::ssgi::ScreenSpaceGlobalIlluminationResolution, register_type);
APP_FRAMEWORK_REFLECT_AT_LOAD(render_toolkit::ssgi::SampleData, register_component);
APP_FRAMEWORK_REFLECT_AT_LOAD(render_toolkit::ssgi::DenoiseParams, register_component);
