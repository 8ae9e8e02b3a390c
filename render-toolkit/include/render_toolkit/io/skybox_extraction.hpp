#pragma once

// Cutting a sky image laid out as a grid of cells into the six faces of a cube map.

#include <expected>
#include <string>

#include "render_toolkit/io/dynamic_image.hpp"
#include "render_toolkit/io/image_loader_settings.hpp"

namespace render_toolkit::io::texture {

/// The six faces, +X, −X, +Y, −Y, +Z, −Z, stacked top to bottom in a face_w × 6·face_h
/// image of the source's pixel type, with face_w = width / cols and face_h = height / rows
/// (pixels beyond whole cells unused). Cells pair with `layout` row by row until either
/// ends; a later cell for a face replaces an earlier one, `Ignore` drops its cell and
/// `Unsupported` drops it with a logged error. Fails for a grid without cells, cells of
/// no pixels, or a face no cell fills.
std::expected<DynamicImage, std::string> extract_skybox_cubemap(const SkyboxGrid& grid, const DynamicImage& image);

}  // namespace render_toolkit::io::texture
