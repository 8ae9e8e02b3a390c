/*
 * Gives each test an emptied folder under one per-process root, writes input images from a pixel
 * callback and captures standard output.
 */
#include "support/scratch.hpp"

#include <unistd.h>

#include <array>
#include <cstdio>

#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

namespace ibl_test {

namespace {

/// The process's own folder (its id keeps runs in other build trees apart), removed with
/// everything in it when the process ends.
struct ScratchRoot {
  std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("tarven-ibl-baker-" + std::to_string(getpid()));
  ~ScratchRoot() {
    // The error_code overload reports failure without throwing a filesystem error, which would end
    // the process if it left this destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
};

}  // namespace

std::filesystem::path scratch_dir() {
  // Created on the first call and destroyed at normal process exit, which removes the whole tree.
  static const ScratchRoot root;
  // Null when no test is running, so call this only from within a test.
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::filesystem::path dir = root.path / (std::string(test->test_suite_name()) + "." + test->name());
  // A second call in the same test deletes what the first folder held.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

void write_hdr(const std::filesystem::path& path, int width, int height, const std::function<Rgb(int, int)>& pixel) {
  std::vector<float> data;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const Rgb c = pixel(x, y);
      data.insert(data.end(), {c.r, c.g, c.b});
    }
  // A failed assertion returns from this helper only; the calling test goes on.
  ASSERT_TRUE(stbi_write_hdr(path.c_str(), width, height, 3, data.data()));
}

void write_png(const std::filesystem::path& path, int width, int height,
               const std::function<std::array<std::uint8_t, 3>(int, int)>& pixel) {
  std::vector<std::uint8_t> data;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const auto c = pixel(x, y);
      data.insert(data.end(), c.begin(), c.end());
    }
  ASSERT_TRUE(stbi_write_png(path.c_str(), width, height, 3, data.data(), width * 3));
}

std::string captured_stdout(const std::function<void()>& run) {
  // Flushes earlier text so that it stays out of the capture.
  std::fflush(stdout);
  ::testing::internal::CaptureStdout();
  run();
  std::fflush(stdout);
  return ::testing::internal::GetCapturedStdout();
}

}  // namespace ibl_test
