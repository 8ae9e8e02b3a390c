#pragma once

// Sampling a cube texture toward the centre of each face, for tests of cube images. The
// test executable registers tests/gpu/shaders/cube_faces.comp as the module
// "app_framework_testing/cube_faces".

#include <array>

#include "app_framework/render/gpu_image.hpp"
#include "app_framework/render/render_device.hpp"

namespace app_framework_testing {

/// The colour a cube image gives at level 0 toward each face's centre, +X to −Z, read by a
/// compute pass (zeros, with a test failure, when its pipeline cannot be made).
std::array<std::array<float, 4>, 6> sample_cube_faces(app_framework::render::RenderDevice& gpu,
                                                      const app_framework::render::GpuImage& cube);

}  // namespace app_framework_testing
