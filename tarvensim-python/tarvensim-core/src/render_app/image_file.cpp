/*
 * Picks an encoder from a path's extension and streams the encoded pixels into a file opened here,
 * turning failures into Python's OSError. `image_format_of` touches no file, so a caller can
 * reject a path before `write_image` opens and truncates it.
 */
#include "render_app/image_file.hpp"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include <fmt/format.h>
#include <pybind11/pybind11.h>
#include <stb/stb_image_write.h>

namespace tarvensim_python::render_app {
namespace {

// On stb's scale from 1 to 100; only the JPEG encoder uses it.
constexpr int kJpegQuality = 90;

[[noreturn]] void raise_io_error(const std::string& message) {
  PyErr_SetString(PyExc_OSError, message.c_str());
  throw pybind11::error_already_set();
}

/// stb writes through a callback; the file is opened here so that its errors are ours.
/// A short write sets the stream's error flag, checked once the encoder returns.
void append_to_file(void* context, void* data, int size) {
  (void)std::fwrite(data, 1, static_cast<std::size_t>(size), static_cast<std::FILE*>(context));
}

}  // namespace

ImageFormat image_format_of(const std::string& path) {
  // Only the last extension counts: "shot.v2.PNG" gives ".png" after the loop below. A bare ".png"
  // is a file name without an extension and ends in the first error.
  std::string extension = std::filesystem::path(path).extension().string();
  // The cast to unsigned char is required: tolower is undefined for negative values, which the
  // bytes of a non-ASCII path can have.
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (extension == ".png") return ImageFormat::Png;
  if (extension == ".jpg" || extension == ".jpeg") return ImageFormat::Jpeg;
  if (extension == ".bmp") return ImageFormat::Bmp;
  if (extension == ".tga") return ImageFormat::Tga;
  if (extension.empty()) raise_io_error("Failed to determine image format: the path has no file extension");
  // substr(1) drops the dot, so ".gif" is reported as "gif". The extension is not empty here, and
  // for "picture." the quoted name is simply empty.
  raise_io_error(fmt::format("Failed to determine image format: the file extension \"{}\" was not recognized as an "
                             "image format",
                             extension.substr(1)));
}

void write_image(const tarven_render::asset::image::Pixels& pixels, const std::string& path, ImageFormat format) {
  // The owner closes the file on every way out, including the raises below; a null pointer is not
  // passed to fclose.
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
  if (!file) raise_io_error(fmt::format("Failed to save image to disk: {}", std::strerror(errno)));
  const int width = static_cast<int>(pixels.width), height = static_cast<int>(pixels.height);
  const int channels = pixels.channels;
  const void* data = pixels.bytes.data();
  int written = 0;
  switch (format) {
    case ImageFormat::Png:
      // PNG alone takes a row stride. The rows are packed, so 640 RGB pixels give 1920 bytes.
      written = stbi_write_png_to_func(&append_to_file, file.get(), width, height, channels, data, width * channels);
      break;
    case ImageFormat::Jpeg:
      written = stbi_write_jpg_to_func(&append_to_file, file.get(), width, height, channels, data, kJpegQuality);
      break;
    case ImageFormat::Bmp:
      written = stbi_write_bmp_to_func(&append_to_file, file.get(), width, height, channels, data);
      break;
    case ImageFormat::Tga:
      written = stbi_write_tga_to_func(&append_to_file, file.get(), width, height, channels, data);
      break;
  }
  if (written == 0) raise_io_error("Failed to save image to disk: the encoder refused the image");
  // fwrite may leave data in the stream's buffer, so a full disk can show up only at the flush. It
  // is done here, where the result can still raise, because the closing by the owner ignores its
  // result.
  if (std::ferror(file.get()) != 0 || std::fflush(file.get()) != 0) {
    raise_io_error(fmt::format("Failed to save image to disk: {}", std::strerror(errno)));
  }
}

}  // namespace tarvensim_python::render_app
