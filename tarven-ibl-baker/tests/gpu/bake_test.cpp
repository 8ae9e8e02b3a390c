// The sampler entry, its binding and the strict bake over the real sampler.

#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include "support/scratch.hpp"
#include "tarven_ibl_baker/bake_map_strict.hpp"
#include "tarven_ibl_baker/gltf_ibl_sampler.h"
#include "tarven_ibl_baker/gltf_ibl_sampler_sys.hpp"

namespace {

using ibl_test::captured_stdout;

// Sends the same missing input through the C entry and then through the C++ binding, so that both
// report the same code, 3, each in its own form.
TEST(SamplerEntryOnTheGpu, ASamplerFailureIsItsCodeWithTheCodesName) {
  const std::filesystem::path dir = ibl_test::scratch_dir();
  const std::string input = (dir / "missing.png").string();
  const std::string cubemap = (dir / "out.ktx2").string();
  const std::string lut = (dir / "lut.png").string();
  // The braces zero the fields that are not set below, which would otherwise hold indeterminate
  // values.
  GltfIblSamplerOptions options{};
  options.input_path = input.c_str();
  options.output_cubemap_path = cubemap.c_str();
  options.output_lut_path = lut.c_str();
  options.distribution = 0;
  options.sample_count = 16;
  options.target_format = 109;
  GltfIblSamplerStatus status{};
  captured_stdout([&] { status = gltf_ibl_sampler_sample_safe(&options); });
  EXPECT_EQ(status.result, 3u);
  EXPECT_STREQ(status.message, "InputPanoramaFileNotFound");
  // The message goes back to the entry's own release function, and only after the comparison
  // above, since the pointer must not be read once it is freed.
  gltf_ibl_sampler_free_error_message(status.message);

  gltf_ibl_sampler_sys::SampleOptions binding(input);
  binding.output_cubemap_path = cubemap;
  binding.output_lut_path = lut;
  binding.sample_count = 16;
  // A default std::expected holds success, so the failure asserted below has to come from the
  // call.
  std::expected<void, gltf_ibl_sampler_sys::Error> sampled;
  captured_stdout([&] { sampled = gltf_ibl_sampler_sys::sample(binding); });
  ASSERT_FALSE(sampled);
  // std::get throws if the error holds another alternative, so this line also checks the kind of
  // error.
  const auto& failed = std::get<gltf_ibl_sampler_sys::SamplerFailed>(sampled.error().kind);
  EXPECT_EQ(failed.code, 3u);
  EXPECT_EQ(sampled.error().message(), "InputPanoramaFileNotFound: InputPanoramaFileNotFound");
}

TEST(BakeMapStrict, AMissingInputFailsTheSpecularBake) {
  const std::filesystem::path dir = ibl_test::scratch_dir();
  std::expected<std::pair<std::filesystem::path, std::filesystem::path>, std::string> baked;
  captured_stdout([&] { baked = tarven_ibl_baker::bake_map_strict(dir / "missing.png", dir / "ibl", 16); });
  ASSERT_FALSE(baked);
  // The specular bake runs first, so its path is the one named although the diffuse bake would
  // lack the same input.
  EXPECT_EQ(baked.error(), "failed to bake " + (dir / "ibl" / "specular.ktx2").string() +
                               " with glTF IBL Sampler: InputPanoramaFileNotFound: InputPanoramaFileNotFound");
  EXPECT_TRUE(std::filesystem::is_directory(dir / "ibl")) << "the directory is made first";
}

TEST(BakeMapStrict, BakesTheDiffuseAndTheSpecularSetBesideTheirLookupTables) {
  const std::filesystem::path dir = ibl_test::scratch_dir();
  const std::filesystem::path input = dir / "sky.png";
  // The factors keep the gradient inside a byte: 63 * 4 = 252 and 31 * 8 = 248.
  ibl_test::write_png(input, 64, 32, [](int x, int y) {
    return std::array<std::uint8_t, 3>{std::uint8_t(x * 4), std::uint8_t(y * 8), 200};
  });
  // Neither nested nor ibl exists yet, so the first run has to create both levels.
  const std::filesystem::path out = dir / "nested" / "ibl";
  for (int run = 0; run < 2; ++run) {  // the second run bakes over the first one's files
    std::expected<std::pair<std::filesystem::path, std::filesystem::path>, std::string> baked;
    const std::string lines = captured_stdout([&] { baked = tarven_ibl_baker::bake_map_strict(input, out, 16); });
    // The streamed error is evaluated only when the assertion fails, which is the only time
    // error() may be called.
    ASSERT_TRUE(baked) << baked.error();
    EXPECT_EQ(baked->first, out / "diffuse.ktx2");
    EXPECT_EQ(baked->second, out / "specular.ktx2");
    EXPECT_LT(lines.find("Filtering GGX"), lines.find("Filtering lambertian")) << "specular first";
    for (const auto& file : {baked->first, baked->second}) EXPECT_GT(std::filesystem::file_size(file), 0u) << file;
    for (const char* table : {"specular_brdf_lut.png", "diffuse_brdf_lut.png"}) {
      int width = 0, height = 0, channels = 0;
      // stbi_info reads the image's properties without decoding its pixels, and channels is the
      // count stored in the file.
      ASSERT_TRUE(stbi_info((out / table).c_str(), &width, &height, &channels)) << table;
      // The 32 rows of the panorama give a cube edge of 32 / 2 = 16, and the tables have the same
      // edge.
      EXPECT_EQ(width, 16) << table;
      EXPECT_EQ(height, 16) << table;
      EXPECT_EQ(channels, 3) << table;
    }
  }
}

}  // namespace
