/*
 * Runs the sampler for the GPU tests and decodes what it writes. small_bake builds the options,
 * run_sample runs them with standard output captured and scanned for validation errors, and texel
 * reads single texels back from the file, through half_to_float when they are half floats. A
 * constant initialised at start-up sets the layer's environment before a test can create an
 * instance.
 */
#include "support/bake_support.hpp"

#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include <gtest/gtest.h>

#include "support/scratch.hpp"

namespace ibl_test {

namespace {

// The validation layer of debug bakes also checks synchronisation: the layer reads this
// setting when an instance is made, and the sampler requests no extension to pass it.
[[maybe_unused]] const bool synchronisation_checked = [] {
  // The final 0 keeps a value that the environment already holds.
  setenv("VK_LAYER_ENABLES", "VK_VALIDATION_FEATURE_ENABLE_SYNCHRONIZATION_VALIDATION_EXT", 0);
  return true;
}();

}  // namespace

SampleRun run_sample(const IBLLib::SampleOptions& options) {
  SampleRun run{IBLLib::Result::Success, {}};
  run.out = captured_stdout([&] { run.result = IBLLib::sample(options); });
  // EXPECT rather than ASSERT, so the caller still receives the run and can check its result.
  EXPECT_EQ(run.out.find("Validation Error"), std::string::npos) << run.out;
  return run;
}

IBLLib::SampleOptions small_bake(const std::string& input, const std::string& output, const char* lut,
                                 std::uint32_t distribution) {
  // The strings live in the test that passes them.
  IBLLib::SampleOptions options;
  options.inputPath = input.c_str();
  options.outputPath = output.c_str();
  options.outputLutPath = lut;
  options.distribution = distribution;
  options.sampleCount = 16;
  options.debug = true;
  return options;
}

// For example 0x3C00 has exponent 15 and mantissa 0, so 1024 * 2^(15 - 25) = 1.
float half_to_float(std::uint16_t half) {
  const std::uint32_t sign = (half >> 15) & 1u;
  const std::uint32_t exponent = (half >> 10) & 0x1Fu;
  const std::uint32_t mantissa = half & 0x3FFu;
  float value = 0.0f;
  // Exponent 0 means zero or a subnormal, which has no implicit leading bit; the other finite
  // values add it as 0x400.
  if (exponent == 0) value = std::ldexp(float(mantissa), -24);
  else if (exponent == 31) value = mantissa ? NAN : INFINITY;
  else value = std::ldexp(float(mantissa | 0x400u), int(exponent) - 25);
  return sign ? -value : value;
}

std::array<float, 4> texel(const ktx::Texture& texture, std::uint32_t level, std::uint32_t face, std::uint32_t x,
                           std::uint32_t y) {
  const auto image = texture.image(level, 0, face);
  const std::uint32_t edge = ktx::Texture::level_extent(texture.pixel_width, level);
  std::array<float, 4> out{};
  if (texture.vk_format == 97) {
    for (int c = 0; c < 4; ++c) {
      std::uint16_t half;
      // Copied bytewise because the image data is a byte span with no alignment to rely on. At
      // edge 4, texel (1, 2) starts at (2 * 4 + 1) * 8 = 72.
      std::memcpy(&half, image.data() + (std::size_t(y) * edge + x) * 8 + c * 2, 2);
      out[c] = half_to_float(half);
    }
  } else {
    // Every format other than 97 is read as 4 floats of 16 bytes in all, so a caller must not pass
    // a format with smaller texels.
    std::memcpy(out.data(), image.data() + (std::size_t(y) * edge + x) * 16, 16);
  }
  return out;
}

}  // namespace ibl_test
