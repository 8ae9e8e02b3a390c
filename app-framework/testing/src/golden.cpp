/*
 * Compares a drawn picture with its stored PNG byte by byte, or rewrites the PNG when the
 * environment asks for it. Both pictures are read as tightly packed rows of four bytes a pixel, so
 * `actual` has to be an RGBA8 image. One loop gathers the two measures that decide the result and
 * fills the difference image, which is written out only when those measures fail.
 */
#include "app_framework_testing/golden.hpp"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include "app_framework_testing/gpu_test.hpp"

namespace app_framework_testing {

namespace {

std::filesystem::path golden_path(const std::string& folder, const std::string& test) {
  const char* testdata = std::getenv("TARVEN_TESTDATA");
  return std::filesystem::path(testdata ? testdata : "testdata") / "golden" / folder / (test + ".png");
}

bool write_png(const std::filesystem::path& path, int width, int height, const unsigned char* rgba) {
  std::filesystem::create_directories(path.parent_path());
  return stbi_write_png(path.c_str(), width, height, 4, rgba, width * 4) != 0;
}

}  // namespace

std::optional<app_framework::image::Image> read_png(const std::filesystem::path& path) {
  int width = 0, height = 0, channels = 0;
  // The last argument makes stb return four channels whatever the file holds, so the decoded size
  // is width × height × 4 even for an RGB file. `channels` receives the file's own count, which is
  // not needed.
  unsigned char* decoded = stbi_load(path.c_str(), &width, &height, &channels, 4);
  if (!decoded) return std::nullopt;
  app_framework::image::Image image;
  image.width = static_cast<std::uint32_t>(width);
  image.height = static_cast<std::uint32_t>(height);
  image.format = app_framework::render::TextureFormat::Rgba8Unorm;
  image.data.assign(reinterpret_cast<std::byte*>(decoded), reinterpret_cast<std::byte*>(decoded) + std::size_t(width) * height * 4);
  stbi_image_free(decoded);
  return image;
}

::testing::AssertionResult matches_golden(const app_framework::image::Image& actual, const std::string& folder,
                                          const std::string& test) {
  const int width = static_cast<int>(actual.width), height = static_cast<int>(actual.height);
  const auto* pixels = reinterpret_cast<const unsigned char*>(actual.data.data());
  const std::filesystem::path golden = golden_path(folder, test);
  const char* update = std::getenv("TARVEN_UPDATE_GOLDENS");
  if (update && std::string(update) == "1") {
    if (!write_png(golden, width, height, pixels))
      return ::testing::AssertionFailure() << "could not write " << golden;
    return ::testing::AssertionSuccess() << "rewrote " << golden;
  }

  const std::optional<app_framework::image::Image> expected = read_png(golden);
  if (!expected) return ::testing::AssertionFailure() << "no golden at " << golden << " (scripts/update-goldens makes it)";
  // The loop below indexes both buffers with the same pixel number, so the sizes must agree before
  // it starts.
  if (expected->width != actual.width || expected->height != actual.height)
    return ::testing::AssertionFailure() << "the picture is " << width << "x" << height << ", its golden "
                                         << expected->width << "x" << expected->height;
  const auto* reference = reinterpret_cast<const unsigned char*>(expected->data.data());

  std::vector<unsigned char> difference(expected->data.size());
  std::size_t close = 0;
  double total = 0;
  for (std::size_t p = 0; p < std::size_t(width) * height; ++p) {
    int worst = 0;
    for (int c = 0; c < 4; ++c) {
      const int d = std::abs(int(pixels[4 * p + c]) - int(reference[4 * p + c]));
      worst = std::max(worst, d);
      total += d;
      // Scaled by 32, a difference of 2 shows as 64 and one of 8 or more as 255. Alpha is set
      // opaque to keep the image visible; a difference in alpha still counts in `worst` and
      // `total`.
      difference[4 * p + c] = c == 3 ? 255 : static_cast<unsigned char>(std::min(255, d * 32));
    }
    close += worst <= 2;
  }
  const double pixels_count = double(width) * height;
  const double close_share = close / pixels_count;
  const double mean = total / (pixels_count * 4);
  // The two limits catch different changes. Every channel off by 1 leaves all pixels close but
  // gives a mean of 1.0 and fails. In a 128×128 picture, 82 pixels off by 3 hardly move the mean
  // but leave 16302 of 16384 close, just under 99.5 %, and fail too.
  if (close_share >= 0.995 && mean <= 0.5) return ::testing::AssertionSuccess();

  const std::filesystem::path out = GpuTest::output_dir() / folder;
  write_png(out / (test + "-actual.png"), width, height, pixels);
  write_png(out / (test + "-difference.png"), width, height, difference.data());
  return ::testing::AssertionFailure() << 100 * close_share << " % of pixels within 2/255 (needs 99.5 %), mean difference "
                                       << mean << "/255 (at most 0.5); actual and difference images in " << out;
}

}  // namespace app_framework_testing
