// The prefiltering sampler on lavapipe with small panoramas (64 × 32, so R = 16) and few
// samples: what it writes for constant, split and striped panoramas, its lookup tables
// against a CPU computation, and the size check.

#include <algorithm>
#include <cmath>
#include <numbers>

#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include "ktx/reader.hpp"
#include "support/bake_support.hpp"
#include "support/scratch.hpp"

namespace {

using IBLLib::Result;

// Gives each test one set of paths. Bakes within a test share them, so a later run overwrites the
// earlier output and lookup table, and results must be read before the next run.
class Sampler : public ::testing::Test {
protected:
  // Only the paths are set here; a test that does not call panorama() has no input file.
  void SetUp() override {
    dir = ibl_test::scratch_dir();
    input = (dir / "input.hdr").string();
    output = (dir / "out.ktx2").string();
    lut = (dir / "lut.png").string();
  }
  void panorama(int width, int height, const std::function<ibl_test::Rgb(int, int)>& pixel) {
    ibl_test::write_hdr(input, width, height, pixel);
  }
  // Uses EXPECT because ASSERT cannot be used in a function that returns a value. A failed read
  // therefore yields an empty texture, and the caller's own checks on its fields end the test.
  ktx::Texture read_output() {
    auto texture = ktx::read_file(output);
    EXPECT_TRUE(texture) << texture.error().message();
    return texture ? std::move(*texture) : ktx::Texture{};
  }
  /// The lookup table's RGB bytes and edge.
  std::vector<std::uint8_t> read_lut(int& edge) {
    int height = 0, channels = 0;
    // The final 0 keeps the file's own channel count, so the check for 3 below is about what was
    // written and not about a conversion by stb.
    stbi_uc* pixels = stbi_load(lut.c_str(), &edge, &height, &channels, 0);
    EXPECT_NE(pixels, nullptr);
    EXPECT_EQ(channels, 3);
    EXPECT_EQ(height, edge);
    // The bytes are copied out because the pixel buffer is released on the next line.
    std::vector<std::uint8_t> out(pixels, pixels + std::size_t(edge) * edge * 3);
    stbi_image_free(pixels);
    return out;
  }
  std::filesystem::path dir;
  std::string input, output, lut;
};

// A filter whose weights sum to 1 leaves a constant colour unchanged, so a wrong weight, a face
// left unwritten or a sample from outside the image shows up as a different texel.
TEST_F(Sampler, AConstantPanoramaGivesItsColourInEveryTexelOfEveryFaceAndLevel) {
  const ibl_test::Rgb colour{0.25f, 0.5f, 0.75f};
  panorama(64, 32, [&](int, int) { return colour; });
  struct Case {
    std::uint32_t distribution;
    std::uint32_t levels;
    const char* line;
  };
  // Lambertian has one level. GGX with R = 16 has a full chain of 5 and keeps 5 - 1 = 4, with
  // edges 16, 8, 4 and 2.
  for (const Case& c : {Case{0, 1, "Filtering lambertian\n"}, Case{1, 4, "Filtering GGX\n"}}) {
    SCOPED_TRACE(c.line);
    const ibl_test::SampleRun run = ibl_test::run_sample(ibl_test::small_bake(input, output, nullptr, c.distribution));
    ASSERT_EQ(run.result, Result::Success) << run.out;
    const std::size_t transform = run.out.find("Transform panorama image to cube map\n");
    const std::size_t mipmaps = run.out.find("Generating mipmap levels\n");
    const std::size_t filtering = run.out.find(c.line);
    // A missing line makes find return npos, the largest value, which fails the comparison to its
    // right. The last position has no such comparison, so it is tested on its own.
    EXPECT_TRUE(transform < mipmaps && mipmaps < filtering && filtering != std::string::npos) << run.out;
    const ktx::Texture texture = read_output();
    // small_bake sets no target format, so 97, the half-float RGBA format, is the default.
    ASSERT_EQ(texture.vk_format, 97u);
    ASSERT_EQ(texture.pixel_width, 16u);
    ASSERT_EQ(texture.face_count, 6u);
    ASSERT_EQ(texture.level_count, c.levels);
    for (std::uint32_t level = 0; level < c.levels; ++level)
      for (std::uint32_t face = 0; face < 6; ++face)
        for (std::uint32_t y = 0; y < (16u >> level); ++y)
          for (std::uint32_t x = 0; x < (16u >> level); ++x) {
            const auto t = ibl_test::texel(texture, level, face, x, y);
            // Half floats hold these values to 2^-11 relative; filtering adds float rounding.
            ASSERT_NEAR(t[0], colour.r, 1e-3f) << level << " " << face << " " << x << " " << y;
            ASSERT_NEAR(t[1], colour.g, 1e-3f) << level << " " << face << " " << x << " " << y;
            ASSERT_NEAR(t[2], colour.b, 1e-3f) << level << " " << face << " " << x << " " << y;
            ASSERT_EQ(t[3], 1.0f);
          }
  }
  EXPECT_FALSE(std::filesystem::exists(lut)) << "no lookup table was asked for";
}

TEST_F(Sampler, TheTopHalfLandsOnPlusYAndTheBottomHalfOnMinusY) {
  // Row 0 is the top of the panorama, so rows 0 to 15 are the half above the horizon.
  panorama(64, 32, [](int, int y) { return y < 16 ? ibl_test::Rgb{1, 0, 0} : ibl_test::Rgb{0, 0, 1}; });
  // One explicit level of GGX: roughness 0, so each texel takes the cube's colour in its
  // own direction.
  IBLLib::SampleOptions options = ibl_test::small_bake(input, output, nullptr, 1);
  // The automatic count would be 4 levels for this panorama.
  options.mipLevelCount = 1;
  const ibl_test::SampleRun run = ibl_test::run_sample(options);
  ASSERT_EQ(run.result, Result::Success) << run.out;
  const ktx::Texture texture = read_output();
  ASSERT_EQ(texture.level_count, 1u);
  // The whole face can be checked because even its corners point about 35 degrees above or below
  // the horizon. That is some six of the 5.6 degree rows away from the colour edge, beyond the
  // reach of interpolation.
  for (std::uint32_t y = 0; y < 16; ++y)
    for (std::uint32_t x = 0; x < 16; ++x) {
      // Faces are stored in the order +X, -X, +Y, -Y, +Z, -Z, so 2 is +Y and 3 is -Y.
      const auto up = ibl_test::texel(texture, 0, 2, x, y);
      const auto down = ibl_test::texel(texture, 0, 3, x, y);
      ASSERT_GT(up[0], 0.99f) << x << " " << y;
      ASSERT_LT(up[2], 0.01f) << x << " " << y;
      ASSERT_LT(down[0], 0.01f) << x << " " << y;
      ASSERT_GT(down[2], 0.99f) << x << " " << y;
    }
}

TEST_F(Sampler, ThePanoramasCentreColumnLandsOnPlusX) {
  // Columns 28–35, ±22.5° about the centre, are green.
  panorama(64, 32, [](int x, int) { return x >= 28 && x < 36 ? ibl_test::Rgb{0, 1, 0} : ibl_test::Rgb{0, 0, 0}; });
  IBLLib::SampleOptions options = ibl_test::small_bake(input, output, nullptr, 1);
  // Full floats, so texel() takes its 16-byte branch here, where the other tests read half floats.
  options.targetFormat = VK_FORMAT_R32G32B32A32_SFLOAT;
  const ibl_test::SampleRun run = ibl_test::run_sample(options);
  ASSERT_EQ(run.result, Result::Success) << run.out;
  const ktx::Texture texture = read_output();
  ASSERT_EQ(texture.vk_format, 109u);
  const float expected[6] = {1, 0, 0, 0, 0, 0};  // +X green; -X, ±Y, ±Z black at their centres
  for (std::uint32_t face = 0; face < 6; ++face) {
    // An even edge has no centre texel. Texel 8 has its centre at 2 * 8.5 / 16 - 1 = 0.0625 on the
    // face, under 4 degrees off the axis and well inside the 22.5 degrees of green.
    const float green = ibl_test::texel(texture, 0, face, 8, 8)[1];
    EXPECT_NEAR(green, expected[face], 0.05f) << "face " << face;
  }
}

/// The GGX lookup table as the filter pass computes it, in single precision: NdotV = UV.x,
/// r = UV.y, 16 Hammersley samples of the GGX lobe about +Z.
std::array<std::uint8_t, 3> ggx_lut_texel(int x, int y, int edge, std::uint32_t samples) {
  const float pi = std::numbers::pi_v<float>;
  // Texel centres run from 0.03125 to 0.96875 at edge 16, so NdotV and r are never 0 and the
  // divisions below stay defined.
  const float NdotV = (float(x) + 0.5f) / float(edge);
  const float r = (float(y) + 0.5f) / float(edge);
  const float alpha = r * r;
  // The lobe is symmetric about Z, so V can lie in the XZ plane; its Y is 0 and drops out of the
  // products below.
  const float Vx = std::sqrt(1.0f - NdotV * NdotV), Vz = NdotV;
  float A = 0, B = 0;
  for (std::uint32_t i = 0; i < samples; ++i) {
    std::uint32_t bits = i;
    // Swaps halves, then single bits, pairs, nibbles and bytes, which together reverse all 32
    // bits: 1 becomes 0x80000000.
    bits = (bits << 16u) | (bits >> 16u);
    bits = ((bits & 0x55555555u) << 1u) | ((bits & 0xAAAAAAAAu) >> 1u);
    bits = ((bits & 0x33333333u) << 2u) | ((bits & 0xCCCCCCCCu) >> 2u);
    bits = ((bits & 0x0F0F0F0Fu) << 4u) | ((bits & 0xF0F0F0F0u) >> 4u);
    bits = ((bits & 0x00FF00FFu) << 8u) | ((bits & 0xFF00FF00u) >> 8u);
    const float xi1 = float(i) / float(samples);
    // The factor is 2^-32, which turns the reversed bits into a fraction in binary: i = 1 gives
    // 0.5, i = 2 gives 0.25 and i = 3 gives 0.75.
    const float xi2 = float(bits) * 2.3283064365386963e-10f;
    const float phi = 2.0f * pi * xi1;
    // Inverts the GGX distribution: xi2 = 0 gives cosTheta = 1, a half vector along the normal,
    // and a larger xi2 tilts it away. The clamp stops rounding from passing 1, which would make
    // the square root for sinTheta NaN.
    const float cosTheta = std::clamp(std::sqrt((1.0f - xi2) / (1.0f + (alpha * alpha - 1.0f) * xi2)), 0.0f, 1.0f);
    const float sinTheta = std::sqrt(1.0f - cosTheta * cosTheta);
    float hx = sinTheta * std::cos(phi), hy = sinTheta * std::sin(phi), hz = cosTheta;
    const float hl = std::sqrt(hx * hx + hy * hy + hz * hz);
    hx /= hl, hy /= hl, hz /= hl;
    const float VdotHraw = Vx * hx + Vz * hz;
    // L = 2 (V.H) H - V, with no V term in ly because V has no Y.
    float lx = 2 * VdotHraw * hx - Vx, ly = 2 * VdotHraw * hy, lz = 2 * VdotHraw * hz - Vz;
    const float ll = std::sqrt(lx * lx + ly * ly + lz * lz);
    // Only the Z component is normalised, as NdotL is the one value taken from L.
    lz /= ll;
    const float NdotL = std::clamp(lz, 0.0f, 1.0f);
    const float NdotH = std::clamp(hz, 0.0f, 1.0f);
    const float VdotH = std::clamp(VdotHraw, 0.0f, 1.0f);
    // A light direction below the surface adds nothing, yet it still counts in the division by
    // samples at the end.
    if (NdotL > 0) {
      // The visibility term needs alpha squared, and alpha is r * r, hence the fourth power.
      const float a = r * r * r * r;
      const float vis =
          0.5f / (NdotL * std::sqrt(NdotV * NdotV * (1 - a) + a) + NdotV * std::sqrt(NdotL * NdotL * (1 - a) + a));
      // This is the sample's value divided by its probability. The distribution term cancels
      // between the two, and the constant 4 that remains is applied in the return statement.
      const float vp = vis * VdotH * NdotL / NdotH;
      // Schlick's Fresnel is F0 * (1 - fc) + fc, so the sum splits into A, which scales F0, and B,
      // which is added to it.
      const float fc = std::pow(1.0f - VdotH, 5.0f);
      A += (1 - fc) * vp;
      B += fc * vp;
    }
  }
  // Rounds to the nearest byte after clamping, so 0.5 becomes 127.5 and then 128.
  auto unorm = [](float v) { return std::uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  return {unorm(4 * A / float(samples)), unorm(4 * B / float(samples)), 0};
}

TEST_F(Sampler, TheGgxLookupTableMatchesTheFormulaAndTheLambertianOneIsBlack) {
  // The table does not depend on the panorama, as ggx_lut_texel takes nothing from it; the sampler
  // just needs an input to run.
  panorama(64, 32, [](int, int) { return ibl_test::Rgb{1, 1, 1}; });
  const ibl_test::SampleRun ggx = ibl_test::run_sample(ibl_test::small_bake(input, output, lut.c_str(), 1));
  ASSERT_EQ(ggx.result, Result::Success) << ggx.out;
  int edge = 0;
  const std::vector<std::uint8_t> table = read_lut(edge);
  ASSERT_EQ(edge, 16);
  int worst = 0;
  for (int y = 0; y < edge; ++y)
    for (int x = 0; x < edge; ++x) {
      const auto expected = ggx_lut_texel(x, y, edge, 16);
      for (int c = 0; c < 3; ++c) {
        const int difference = std::abs(int(table[(y * edge + x) * 3 + c]) - int(expected[c]));
        worst = std::max(worst, difference);
        // Two steps of 255 leave room for the GPU's square roots, powers and trigonometry to round
        // differently from the CPU's.
        EXPECT_LE(difference, 2) << "pixel " << x << ", " << y << " channel " << c;
      }
    }
  // Column 15 of row 8 is NdotV = 0.96875 and r = 0.53125. This check does not rely on
  // ggx_lut_texel, so an error shared by both computations would still have to give a bright value
  // here.
  EXPECT_GT(table[(8 * edge + 15) * 3], 100) << "a bright red where NdotV is near 1 and roughness mid";

  // Writes to the same lookup table path; the GGX table was already copied into memory.
  const ibl_test::SampleRun lambertian = ibl_test::run_sample(ibl_test::small_bake(input, output, lut.c_str(), 0));
  ASSERT_EQ(lambertian.result, Result::Success) << lambertian.out;
  const std::vector<std::uint8_t> black = read_lut(edge);
  EXPECT_TRUE(std::ranges::all_of(black, [](std::uint8_t v) { return v == 0; }));
}

TEST_F(Sampler, AResolutionTooSmallForItsLevelsFailsWithCode7) {
  panorama(64, 32, [](int, int) { return ibl_test::Rgb{0.5f, 0.5f, 0.5f}; });
  IBLLib::SampleOptions options = ibl_test::small_bake(input, output, nullptr, 1);
  // Overrides the R = 16 that the panorama would give. The chain 256, 128, ... 1 has 9 levels, so
  // 10 is one too many and 9 is the limit.
  options.cubemapResolution = 256;
  options.mipLevelCount = 10;
  options.sampleCount = 1;
  ibl_test::SampleRun run = ibl_test::run_sample(options);
  EXPECT_EQ(run.result, Result::InvalidArgument);
  EXPECT_NE(run.out.find("Error: CubemapResolution incompatible with MipmapCount\n"), std::string::npos) << run.out;
  // The refused run must not leave an output file behind.
  EXPECT_FALSE(std::filesystem::exists(output));

  options.mipLevelCount = 9;
  run = ibl_test::run_sample(options);
  ASSERT_EQ(run.result, Result::Success) << run.out;
  const ktx::Texture texture = read_output();
  EXPECT_EQ(texture.pixel_width, 256u);
  EXPECT_EQ(texture.level_count, 9u);
  // Level 8 has edge 256 >> 8 = 1: one texel of 4 half floats, 8 bytes.
  EXPECT_EQ(texture.image(8, 0, 0).size(), 1u * 1 * 8);
}

TEST_F(Sampler, ATinyPanoramaFailsForGgxAndBakesAOneTexelCubeForLambertian) {
  panorama(4, 2, [](int, int) { return ibl_test::Rgb{0.5f, 0.25f, 1.0f}; });
  // R = 2 / 2 = 1 has a chain of 1 level, and the automatic count of one less leaves GGX with
  // none.
  ibl_test::SampleRun run = ibl_test::run_sample(ibl_test::small_bake(input, output, nullptr, 1));
  EXPECT_EQ(run.result, Result::InvalidArgument);
  EXPECT_NE(run.out.find("Error: CubemapResolution incompatible with MipmapCount\n"), std::string::npos) << run.out;

  // Lambertian writes its single level whatever the automatic count is, so the same panorama
  // succeeds.
  run = ibl_test::run_sample(ibl_test::small_bake(input, output, lut.c_str(), 0));
  ASSERT_EQ(run.result, Result::Success) << run.out;
  const ktx::Texture texture = read_output();
  EXPECT_EQ(texture.pixel_width, 1u);
  EXPECT_EQ(texture.level_count, 1u);
  EXPECT_NEAR(ibl_test::texel(texture, 0, 4, 0, 0)[1], 0.25f, 1e-3f);

  panorama(4, 1, [](int, int) { return ibl_test::Rgb{0.5f, 0.25f, 1.0f}; });
  run = ibl_test::run_sample(ibl_test::small_bake(input, output, nullptr, 0));
  EXPECT_EQ(run.result, Result::InvalidArgument) << "R = 1 / 2 = 0";
  EXPECT_NE(run.out.find("Error: CubemapResolution incompatible with MipmapCount\n"), std::string::npos) << run.out;
}

TEST_F(Sampler, AMissingInputIsCode3AfterTheStbLines) {
  // panorama() was not called, so the input path names no file.
  const ibl_test::SampleRun run = ibl_test::run_sample(ibl_test::small_bake(input, output, nullptr, 1));
  EXPECT_EQ(run.result, Result::InputPanoramaFileNotFound);
  EXPECT_NE(run.out.find("Failed to load image " + input + "\nSTB: can't fopen\n"), std::string::npos) << run.out;
}

TEST_F(Sampler, CharlieAndAByteTargetFormatBake) {
  panorama(64, 32, [](int x, int) { return ibl_test::Rgb{x / 64.0f, 0.5f, 0.25f}; });
  IBLLib::SampleOptions options = ibl_test::small_bake(input, output, lut.c_str(), 2);
  options.targetFormat = VK_FORMAT_R8G8B8A8_UNORM;
  const ibl_test::SampleRun run = ibl_test::run_sample(options);
  ASSERT_EQ(run.result, Result::Success) << run.out;
  EXPECT_NE(run.out.find("Filtering Charlie\n"), std::string::npos);
  // Only the header is checked, since texel() does not read 4-byte texels such as those of format
  // 37.
  const ktx::Texture texture = read_output();
  EXPECT_EQ(texture.vk_format, 37u);
  EXPECT_EQ(texture.level_count, 4u);
  int edge = 0;
  const std::vector<std::uint8_t> table = read_lut(edge);
  // The sheen table is in blue alone.
  for (std::size_t i = 0; i < table.size(); i += 3) {
    EXPECT_EQ(table[i], 0);
    EXPECT_EQ(table[i + 1], 0);
  }
  // Without this, a table that is black throughout, as the Lambertian one is, would pass the loop
  // above.
  EXPECT_TRUE(std::ranges::any_of(table, [](std::uint8_t v) { return v > 0; }));
}

}  // namespace
