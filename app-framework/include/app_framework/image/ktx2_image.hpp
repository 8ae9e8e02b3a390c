#pragma once

// KTX2 files as images: a 2-D image, an array of them, a cube map or an array of cubes, of
// a format the engine has (R8, RG8, RGBA8 and BGRA8, sRGB or linear; R, RG and RGBA of
// 16- and 32-bit floats), with every level the file holds. The file's own format decides
// the colour space. Three-dimensional textures are refused.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>

#include "app_framework/image/image.hpp"

namespace app_framework::image {

std::expected<Image, std::string> image_from_ktx2(std::span<const std::byte> bytes, std::uint32_t asset_usage);

}  // namespace app_framework::image
