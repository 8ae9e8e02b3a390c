#pragma once

// Files the sampler's tests write: a fresh folder per test, and input images made with
// stb_image_write.

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace ibl_test {

/// An empty folder under the system's temporary folder, named after the running test.
std::filesystem::path scratch_dir();

struct Rgb {
  float r, g, b;
};

/// A Radiance HDR file of `width` × `height` pixels of `pixel(x, y)`.
void write_hdr(const std::filesystem::path& path, int width, int height, const std::function<Rgb(int, int)>& pixel);
/// An 8-bit RGB PNG file.
void write_png(const std::filesystem::path& path, int width, int height,
               const std::function<std::array<std::uint8_t, 3>(int, int)>& pixel);

/// Standard output written while `run` ran.
std::string captured_stdout(const std::function<void()>& run);

}  // namespace ibl_test
