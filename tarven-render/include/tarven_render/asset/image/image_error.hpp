#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>

namespace tarven_render::asset::image {

/// Why pixels could not become a client image.
struct ImageError {
  struct InvalidDimensions {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool operator==(const InvalidDimensions&) const = default;
  };
  struct InvalidChannels {
    std::uint8_t channels = 0;
    bool operator==(const InvalidChannels&) const = default;
  };
  struct InvalidDataSize {
    std::size_t expected = 0;
    std::size_t actual = 0;
    std::size_t width = 0;
    std::size_t height = 0;
    std::size_t channels = 0;
    bool operator==(const InvalidDataSize&) const = default;
  };
  struct BufferCreationFailed {
    bool operator==(const BufferCreationFailed&) const = default;
  };

  std::variant<InvalidDimensions, InvalidChannels, InvalidDataSize, BufferCreationFailed> value;

  bool operator==(const ImageError&) const = default;
  /// "Image dimensions must be non-zero, got 0x5"
  std::string message() const;
  /// `InvalidDimensions { width: 0, height: 5 }`
  std::string debug() const;
};

}  // namespace tarven_render::asset::image
