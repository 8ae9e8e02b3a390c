/*
 * Builds the descriptor that encode places right after the level index, as little-endian 32-bit
 * words written at fixed offsets into a zeroed buffer. Channel order, component size and transfer
 * all come from the FormatDescription passed in, so the result depends on nothing else.
 */
#include "data_format_descriptor.hpp"

#include <bit>
#include <cstdint>

#include "file_layout.hpp"

namespace ktx::detail {

namespace {

constexpr std::uint32_t block_header_size = 24;
constexpr std::uint32_t sample_size = 16;
constexpr std::uint32_t model_rgbsda = 1;
constexpr std::uint32_t primaries_bt709 = 1;
constexpr std::uint32_t descriptor_version = 2;
constexpr std::uint32_t qualifier_linear = 0x10;
constexpr std::uint32_t qualifier_signed = 0x40;
constexpr std::uint32_t qualifier_float = 0x80;

}  // namespace

std::vector<std::byte> data_format_descriptor(const FormatDescription& format) {
  const auto samples = static_cast<std::uint32_t>(format.channels.size());
  // The block size leaves out the leading total-size word: four channels give 24 + 16 * 4 = 88,
  // while the buffer and its first word come to 92.
  const std::uint32_t block_size = block_header_size + sample_size * samples;
  std::vector<std::byte> out(4 + block_size, std::byte{0});
  put<std::uint32_t>(out, 0, 4 + block_size);
  put<std::uint32_t>(out, 4, 0);  // vendor Khronos (17 bits), descriptor type basic (15 bits)
  put<std::uint32_t>(out, 8, descriptor_version | (block_size << 16));
  put<std::uint32_t>(out, 12, model_rgbsda | (primaries_bt709 << 8) | (std::uint32_t(format.transfer) << 16));
  put<std::uint32_t>(out, 16, 0);  // texel block dimensions 1×1×1×1, each stored minus one
  put<std::uint32_t>(out, 20, format.texel_size);  // bytesPlane0; planes 1–7 are 0
  const std::uint32_t bits = format.type_size * 8;
  for (std::uint32_t i = 0; i < samples; ++i) {
    const std::size_t at = 4 + block_header_size + std::size_t(sample_size) * i;
    const Channel channel = format.channels[i];
    std::uint32_t type = std::uint32_t(channel);
    if (format.is_float) type |= qualifier_float | qualifier_signed;
    if (format.transfer == Transfer::Srgb && channel == Channel::Alpha) type |= qualifier_linear;
    // The low 16 bits hold the bit offset, the next 8 the bit length minus one, the top 8 the
    // channel with its qualifiers. Alpha of an sRGB RGBA8 texel has offset 24, length 7 and type
    // 15 | 0x10, which gives 0x1F070018.
    put<std::uint32_t>(out, at, (i * bits) | ((bits - 1) << 16) | (type << 24));
    put<std::uint32_t>(out, at + 4, 0);  // sample position 0, 0, 0, 0
    put<std::uint32_t>(out, at + 8, format.is_float ? std::bit_cast<std::uint32_t>(-1.0f) : 0u);
    put<std::uint32_t>(out, at + 12, format.is_float ? std::bit_cast<std::uint32_t>(1.0f) : 255u);
  }
  return out;
}

}  // namespace ktx::detail
