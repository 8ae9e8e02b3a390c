#pragma once

// What the sampler's GPU tests share: runs of the sampler with their standard output (any
// validation error the layer prints fails the test), and texels of the KTX2 files it
// writes.

#include <array>
#include <string>

#include "ktx/texture.hpp"
#include "tarven_ibl_baker/ibl_lib.hpp"

namespace ibl_test {

struct SampleRun {
  IBLLib::Result result;
  std::string out;
};

/// IBLLib::sample with its standard output; fails the test when the output holds
/// "Validation Error".
SampleRun run_sample(const IBLLib::SampleOptions& options);

/// Options for a small bake: `input` to `output` (and `lut`, may be null), 16 samples,
/// debug on (the validation layer checks every call).
IBLLib::SampleOptions small_bake(const std::string& input, const std::string& output, const char* lut,
                                 std::uint32_t distribution);

float half_to_float(std::uint16_t half);

/// The RGBA texel (x, y) of face `face` at `level`, of a file of format 97 or 109.
std::array<float, 4> texel(const ktx::Texture& texture, std::uint32_t level, std::uint32_t face, std::uint32_t x,
                           std::uint32_t y);

}  // namespace ibl_test
