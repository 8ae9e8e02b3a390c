/*
 * Translates quality levels into slice and sample counts and into readable text, and registers the
 * settings types for reflection at load. Counts are passed on as requested; ssao_sample_counts
 * limits them.
 */
#include "render_toolkit/ssao/settings.hpp"

#include <fmt/format.h>

#include "app_framework/reflect/type_registry.hpp"

namespace render_toolkit::ssao {

namespace {

using Level = ScreenSpaceAmbientOcclusionQualityLevel;

struct Counts {
  std::uint32_t slices, samples;
};

Counts counts_of(const Level& level) {
  // The last branch reads the counts from the value itself, so an alternative not listed by name
  // must have both fields or the build fails. Custom values pass through unchanged, even 0.
  return std::visit(
      [](const auto& v) -> Counts {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::same_as<V, Level::Low>) return {1, 2};
        else if constexpr (std::same_as<V, Level::Medium>) return {2, 2};
        else if constexpr (std::same_as<V, Level::High>) return {3, 3};
        else if constexpr (std::same_as<V, Level::Ultra>) return {9, 3};
        else return {v.slice_count, v.samples_per_slice_side};
      },
      level.value);
}

}  // namespace

std::uint32_t ScreenSpaceAmbientOcclusionQualityLevel::slice_count() const { return counts_of(*this).slices; }
std::uint32_t ScreenSpaceAmbientOcclusionQualityLevel::samples_per_slice_side() const { return counts_of(*this).samples; }

std::string ScreenSpaceAmbientOcclusionQualityLevel::debug_text() const {
  if (const auto* custom = std::get_if<Custom>(&value))
    return fmt::format("Custom {{ slice_count: {}, samples_per_slice_side: {} }}", custom->slice_count,
                       custom->samples_per_slice_side);
  // The names must follow the order of the variant's alternatives, since index() picks the entry.
  // Custom has already returned above and needs none; High, for instance, must have index 2.
  constexpr const char* names[] = {"Low", "Medium", "High", "Ultra"};
  return names[value.index()];
}

}  // namespace render_toolkit::ssao

APP_FRAMEWORK_REFLECT_AT_LOAD(render_toolkit::ssao::ScreenSpaceAmbientOcclusion, register_component);
APP_FRAMEWORK_REFLECT_AT_LOAD(render_toolkit::ssao::ScreenSpaceAmbientOcclusionQualityLevel, register_type);
