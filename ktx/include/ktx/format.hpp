#pragma once

// The uncompressed VkFormat values a KTX2 file of ours can hold, with what its data format
// descriptor says of them: texel size, component size (the header's typeSize), and one
// sample per channel.

#include <cstdint>
#include <optional>
#include <vector>

namespace ktx {

/// A channel of the RGBSDA colour model, in the descriptor's numbering.
enum class Channel : std::uint8_t { Red = 0, Green = 1, Blue = 2, Alpha = 15 };

enum class Transfer : std::uint8_t { Linear = 1, Srgb = 2 };

/// How the texels of a format are laid out and read.
struct FormatDescription {
  std::uint32_t texel_size = 0;      ///< bytes per texel
  std::uint32_t type_size = 0;       ///< bytes per component
  std::vector<Channel> channels;     ///< in memory order, each type_size bytes
  bool is_float = false;             ///< signed floating-point components
  Transfer transfer = Transfer::Linear;
};

/// The description of `vk_format`; none for a format this library does not write or read
/// (block-compressed, packed, integer and depth formats).
std::optional<FormatDescription> describe_format(std::uint32_t vk_format);

}  // namespace ktx
