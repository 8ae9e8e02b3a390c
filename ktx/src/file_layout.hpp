#pragma once

// The fixed parts of a KTX 2.0 file and little-endian field access.
//
//   identifier            12 bytes «KTX 20»\r\n\x1A\n
//   header                vkFormat, typeSize, pixelWidth, pixelHeight, pixelDepth,
//                         layerCount, faceCount, levelCount, supercompressionScheme (u32 each)
//   index                 dfdByteOffset, dfdByteLength, kvdByteOffset, kvdByteLength (u32),
//                         sgdByteOffset, sgdByteLength (u64)
//   level index           per level, level 0 first: byteOffset, byteLength,
//                         uncompressedByteLength (u64 each)
//   data format descriptor, key/value data, supercompression global data, level data

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace ktx::detail {

inline constexpr std::array<std::uint8_t, 12> identifier = {0xAB, 0x4B, 0x54, 0x58, 0x20, 0x32,
                                                            0x30, 0xBB, 0x0D, 0x0A, 0x1A, 0x0A};
inline constexpr std::size_t header_offset = 12;
inline constexpr std::size_t index_offset = 48;
inline constexpr std::size_t level_index_offset = 80;
inline constexpr std::size_t level_index_entry_size = 24;

inline constexpr std::uint32_t supercompression_none = 0;
inline constexpr std::uint32_t supercompression_basis_lz = 1;
inline constexpr std::uint32_t supercompression_zstd = 2;
inline constexpr std::uint32_t supercompression_zlib = 3;

template <class T>
void put(std::vector<std::byte>& out, std::size_t offset, T value) {
  for (std::size_t i = 0; i < sizeof(T); ++i) out[offset + i] = std::byte((value >> (8 * i)) & 0xFF);
}

template <class T>
T get(std::span<const std::byte> in, std::size_t offset) {
  T value = 0;
  for (std::size_t i = 0; i < sizeof(T); ++i) value |= T(std::to_integer<std::uint8_t>(in[offset + i])) << (8 * i);
  return value;
}

}  // namespace ktx::detail
