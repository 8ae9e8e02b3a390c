#pragma once

#include "app_framework/image/image.hpp"
#include "tarven_render/asset/image/image.hpp"

namespace tarven_render::asset::image {

/// The render image of a client image: RGBA8 (RGB gaining alpha 255), sRGB or linear,
/// in the render world and, with `keep_in_cpu`, in the main world too. Without pixels,
/// an empty 1 × 1 image of the default format.
app_framework::image::Image to_render_image(const Image& image);

}  // namespace tarven_render::asset::image
