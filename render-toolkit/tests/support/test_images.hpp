/*
 * Produces image bytes in memory and files on disk for the loaders under test. The colour helpers
 * fill unpadded RGB rows and pass them to png8, whose encoded bytes a test then stores with
 * TempFolder::write. The cube helper takes a full path instead, because the ktx writer creates the
 * file itself.
 */
#pragma once

// Image files for the texture tests: PNGs written by stb_image_write, fixtures from
// testdata/, and a temporary asset folder.

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <stb/stb_image_write.h>

#include "ktx/texture.hpp"
#include "ktx/writer.hpp"

namespace render_toolkit_test {

/// A PNG of `channels` 8-bit channels.
inline std::vector<std::byte> png8(int width, int height, int channels, const std::vector<unsigned char>& pixels) {
  std::vector<std::byte> out;
  // `pixels` must hold width × height × channels bytes without row padding, as the stride says: a
  // 4 × 2 RGB image is 24 bytes with a stride of 12. The lambda captures nothing because stb takes
  // a plain function pointer, so `out` travels through the context argument.
  stbi_write_png_to_func(
      [](void* context, void* data, int size) {
        auto* bytes = static_cast<std::vector<std::byte>*>(context);
        const auto* begin = static_cast<const std::byte*>(data);
        // Appends, so the result is whole however many pieces the encoder delivers.
        bytes->insert(bytes->end(), begin, begin + size);
      },
      &out, width, height, channels, pixels.data(), width * channels);
  return out;
}

/// An RGB8 PNG of one colour.
inline std::vector<std::byte> solid_png(int width, int height, unsigned char r, unsigned char g, unsigned char b) {
  std::vector<unsigned char> pixels;
  for (int i = 0; i < width * height; ++i) pixels.insert(pixels.end(), {r, g, b});
  return png8(width, height, 3, pixels);
}

/// An RGB8 PNG of rows × cols cells of cell_size pixels, cell (r, c) coloured
/// cell_colour(r, c).
template <class Colour>
std::vector<std::byte> grid_png(int rows, int cols, int cell_size, Colour cell_colour) {
  std::vector<unsigned char> pixels;
  for (int y = 0; y < rows * cell_size; ++y)
    for (int x = 0; x < cols * cell_size; ++x) {
      // Integer division maps pixels to cells: with cell_size 4, x 0 to 3 is column 0 and x 4
      // starts column 1.
      const std::array<unsigned char, 3> c = cell_colour(y / cell_size, x / cell_size);
      pixels.insert(pixels.end(), c.begin(), c.end());
    }
  return png8(cols * cell_size, rows * cell_size, 3, pixels);
}

inline std::vector<std::byte> read_testdata(const std::string& relative) {
  // Without the variable, the fixtures are looked up in testdata under the working directory.
  const char* root = std::getenv("TARVEN_TESTDATA");
  std::ifstream in(std::filesystem::path(root ? root : "testdata") / relative, std::ios::binary);
  // A file that cannot be opened reads as no characters, so the caller gets an empty vector.
  const std::vector<char> chars{std::istreambuf_iterator<char>(in), {}};
  std::vector<std::byte> out(chars.size());
  std::memcpy(out.data(), chars.data(), chars.size());
  return out;
}

/// A KTX2 cube of 8 × 8 RGBA8 faces (VK_FORMAT_R8G8B8A8_UNORM), face i of colours[i].
inline void write_ktx2_cube(const std::filesystem::path& path, const unsigned char (&colours)[6][4]) {
  ktx::Texture texture = *ktx::Texture::create(37, 8, 8, 1, 6);
  for (std::uint32_t face = 0; face < 6; ++face) {
    const std::span<std::byte> level0 = texture.image(0, 0, face);
    // i % 4 walks the channels: byte 6 is the blue of the second pixel.
    for (std::size_t i = 0; i < level0.size(); ++i) level0[i] = std::byte{colours[face][i % 4]};
  }
  std::filesystem::create_directories(path.parent_path());
  (void)ktx::write_file(texture, path);
}

/// A folder of its own under the temporary directory, removed with the object.
class TempFolder {
public:
  // The process id keeps test processes running side by side apart. Within one process, objects
  // alive together need different names, because the constructor empties the folder.
  explicit TempFolder(const std::string& name)
      : path_(std::filesystem::temp_directory_path() / (name + "-" + std::to_string(getpid()))) {
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() { std::filesystem::remove_all(path_); }
  // A copy's destructor would delete the folder while the other object still uses it.
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  void write(const std::string& relative, const std::vector<std::byte>& bytes) const {
    const std::filesystem::path file = path_ / relative;
    std::filesystem::create_directories(file.parent_path());
    // The temporary stream closes at the end of the statement, so the file is complete when write
    // returns.
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  void write_text(const std::string& relative, const std::string& text) const {
    write(relative, std::vector<std::byte>(reinterpret_cast<const std::byte*>(text.data()),
                                           reinterpret_cast<const std::byte*>(text.data()) + text.size()));
  }

private:
  std::filesystem::path path_;
};

}  // namespace render_toolkit_test
