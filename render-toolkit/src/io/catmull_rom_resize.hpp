#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace render_toolkit::io::texture {

/// RGBA8 pixels resampled from w × h to out_w × out_h with a Catmull-Rom filter
/// (stb_image_resize: edges clamp, values taken as they are, alpha a channel like the others).
std::vector<std::byte> catmull_rom_resize_rgba8(std::span<const std::byte> pixels, std::uint32_t w, std::uint32_t h,
                                                std::uint32_t out_w, std::uint32_t out_h);

}  // namespace render_toolkit::io::texture
