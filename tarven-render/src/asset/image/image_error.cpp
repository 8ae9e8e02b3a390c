/*
 * Puts an image error into words by visiting its variant: message() gives a readable sentence,
 * debug() the name of the alternative with its fields. Neither visit has a catch-all, so a new
 * alternative needs a branch in both.
 */
#include "tarven_render/asset/image/image_error.hpp"

#include <fmt/format.h>

#include "tarven_utils/overloaded.hpp"

namespace tarven_render::asset::image {

namespace {

using tarven_utils::Overloaded;

}  // namespace

std::string ImageError::message() const {
  // std::visit needs one return type from all branches, hence the std::string around the plain
  // literal.
  return std::visit(
      Overloaded{
          [](const InvalidDimensions& e) {
            return fmt::format("Image dimensions must be non-zero, got {}x{}", e.width, e.height);
          },
          [](const InvalidChannels& e) {
            return fmt::format("Image must have 3 (RGB) or 4 (RGBA) channels, got {}", e.channels);
          },
          [](const InvalidDataSize& e) {
            // Ten bytes for a 2x2 image with 3 channels read "expected 12 bytes, got 10 bytes".
            return fmt::format(
                "Pixel data size mismatch for {}x{} image with {} channels: expected {} bytes, got {} bytes", e.width,
                e.height, e.channels, e.expected, e.actual);
          },
          [](const BufferCreationFailed&) { return std::string("Failed to create image buffer from pixel data"); },
      },
      value);
}

std::string ImageError::debug() const {
  return std::visit(
      Overloaded{
          [](const InvalidDimensions& e) {
            // Doubled braces are fmt's escape for a single one: "InvalidDimensions { width: 0,
            // height: 5 }".
            return fmt::format("InvalidDimensions {{ width: {}, height: {} }}", e.width, e.height);
          },
          [](const InvalidChannels& e) { return fmt::format("InvalidChannels {{ channels: {} }}", e.channels); },
          [](const InvalidDataSize& e) {
            return fmt::format("InvalidDataSize {{ expected: {}, actual: {}, width: {}, height: {}, channels: {} }}",
                               e.expected, e.actual, e.width, e.height, e.channels);
          },
          [](const BufferCreationFailed&) { return std::string("BufferCreationFailed"); },
      },
      value);
}

}  // namespace tarven_render::asset::image
