#pragma once

// The eight fixed passes of the bilateral denoise, in one uniform buffer bound with a
// dynamic offset. Denoise strength s (1 to 3) runs entries 2s − 2 (horizontal) and
// 2s − 1 (vertical); entries 6 and 7 are the fixed mirror-reflection denoise.

#include <array>
#include <cstdint>
#include <memory>

#include "app_framework/render/dynamic_uniform_buffer.hpp"
#include "app_framework/render/render_device.hpp"
#include "render_toolkit/ssgi/settings.hpp"
#include "tarven_utils/type_name.hpp"

namespace render_toolkit::ssgi {

inline constexpr std::array<DenoiseParams, 8> denoise_param_entries{{
    {{4, 0}, 8}, {{0, 4}, 8},    // strength 1
    {{4, 0}, 16}, {{0, 4}, 16},  // strength 2
    {{4, 0}, 32}, {{0, 4}, 32},  // strength 3
    {{1, 0}, 4}, {{0, 1}, 4},    // mirror reflections
}};

/// Entries at multiples of this many bytes.
inline constexpr std::uint64_t denoise_params_alignment = 256;

struct DenoiseParamsBuffer {
  /// Written once; bind `buffer->binding(denoise_params_binding_size)`.
  std::shared_ptr<app_framework::render::DynamicUniformBuffer> buffer;
  /// The dynamic offset of each entry, in entry order.
  std::array<std::uint32_t, denoise_param_entries.size()> offsets{};
};

DenoiseParamsBuffer make_denoise_params_buffer(app_framework::render::RenderDevice& device);

}  // namespace render_toolkit::ssgi

TARVEN_TYPE_NAME(render_toolkit::ssgi::DenoiseParamsBuffer, "render_toolkit::ssgi::DenoiseParamsBuffer");
