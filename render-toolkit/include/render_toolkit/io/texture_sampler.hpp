#pragma once

// The sampler every texture the toolkit makes gets: u and v repeat, w clamps to the edge,
// linear magnification, minification and mip filters, level of detail 0 to 32, no compare
// function, no border colour.

#include <cstdint>

#include "app_framework/render/sampler_descriptor.hpp"

namespace render_toolkit::io::texture {

/// 1 for generated, dynamic and cube images; 8 for image files.
app_framework::render::SamplerDescriptor texture_sampler(std::uint16_t anisotropy_clamp);

}  // namespace render_toolkit::io::texture
