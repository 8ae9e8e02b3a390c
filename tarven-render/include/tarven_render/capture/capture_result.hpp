#pragma once

// The service's answer to one capture: a decoded picture, the index of an export buffer
// that now holds the captured data, or the text of why the capture failed.

#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace tarven_render::capture {

enum class PixelLayout { Luma8, LumaA8, Rgba8 };

/// A picture with rows packed top to bottom, `channels(layout)` bytes per pixel.
struct DynImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  PixelLayout layout = PixelLayout::Rgba8;
  std::vector<std::uint8_t> pixels;
  bool operator==(const DynImage&) const = default;
};

std::size_t channels(PixelLayout layout);

struct CaptureResult {
  /// Export buffer `index` holds the captured data; read it through the client's export buffers.
  struct Buffer {
    std::size_t index = 0;
    bool operator==(const Buffer&) const = default;
  };
  struct Error {
    std::string message;
    bool operator==(const Error&) const = default;
  };

  std::variant<DynImage, Buffer, Error> value;
  bool operator==(const CaptureResult&) const = default;
};

}  // namespace tarven_render::capture
