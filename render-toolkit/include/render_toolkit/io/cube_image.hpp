#pragma once

// Sky cubes of generated pixels.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "app_framework/image/image.hpp"

namespace render_toolkit::io::texture {

/// A cube of six square faces stacked top to bottom (+X, −X, +Y, −Y, +Z, −Z) in RGBA8
/// `pixels` of face_width × total_height: RGBA8 sRGB, in the render world only, sampled
/// with texture_sampler(1), cut into six layers of face_width × total_height / 6 with a
/// Cube view. Fails with "Failed to reinterpret skybox image as array texture for cubemap"
/// when the height does not divide into six square faces or the pixels are not that
/// image's.
std::expected<app_framework::image::Image, std::string> create_cube_image(std::vector<std::byte> pixels,
                                                                          std::uint32_t face_width,
                                                                          std::uint32_t total_height);

}  // namespace render_toolkit::io::texture
