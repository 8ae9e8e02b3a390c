/*
 * Cuts a GLB buffer into views of its JSON chunk and, if the second chunk is binary, of that
 * chunk's data. Nothing is copied, so the caller's bytes must outlive the result. The header is
 * checked first, then each chunk is bounded by the real buffer size before its data is viewed.
 */
#include "glb_container.hpp"

#include <fmt/format.h>

#include <bit>
#include <cstring>

namespace common_compiler::mesh {

namespace {

// Does no range check: the caller ensures four bytes at `at`. Copying avoids an unaligned read.
std::uint32_t le_u32(std::string_view bytes, std::size_t at) {
  std::uint32_t value;
  std::memcpy(&value, bytes.data() + at, 4);
  if constexpr (std::endian::native == std::endian::big) value = std::byteswap(value);
  return value;
}

constexpr std::uint32_t json_chunk = 0x4E4F534A;
constexpr std::uint32_t bin_chunk = 0x004E4942;

}  // namespace

std::expected<GlbChunks, std::string> split_glb(std::string_view bytes) {
  // Header: magic, version, total length; then chunks of (length, type, data).
  if (bytes.size() < 12) return std::unexpected(fmt::format("GLB of {} bytes is shorter than its 12-byte header", bytes.size()));
  if (std::uint32_t version = le_u32(bytes, 4); version != 2)
    return std::unexpected(fmt::format("unsupported GLB version {}", version));
  if (std::uint32_t length = le_u32(bytes, 8); length != bytes.size())
    return std::unexpected(fmt::format("GLB length field {} differs from the file size {}", length, bytes.size()));

  struct Chunk {
    std::uint32_t type;
    std::string_view data;
  };
  auto chunk_at = [&](std::size_t at) -> std::expected<Chunk, std::string> {
    // Needs `at` no larger than the size, or the subtraction would wrap; both calls ensure it.
    if (bytes.size() - at < 8)
      return std::unexpected(fmt::format("GLB chunk header at offset {} runs past the end of the file", at));
    const std::uint32_t length = le_u32(bytes, at);
    // Subtracting avoids overflow from a huge length: at offset 12 of 100 bytes, up to 80 fit.
    if (length > bytes.size() - at - 8)
      return std::unexpected(
          fmt::format("GLB chunk of {} bytes at offset {} runs past the end of the file", length, at));
    return Chunk{le_u32(bytes, at + 4), bytes.substr(at + 8, length)};
  };

  auto first = chunk_at(12);
  if (!first) return std::unexpected(first.error());
  if (first->type != json_chunk) return std::unexpected(std::string("first GLB chunk is not JSON"));
  GlbChunks chunks{first->data, std::nullopt};
  const std::size_t next = 12 + 8 + first->data.size();
  // Ending exactly here means no second chunk; 1 to 7 leftover bytes fail as a short chunk header.
  if (next < bytes.size()) {
    auto second = chunk_at(next);
    if (!second) return std::unexpected(second.error());
    // Another type leaves `bin` empty without an error.
    if (second->type == bin_chunk)
      chunks.bin = std::span(reinterpret_cast<const std::uint8_t*>(second->data.data()), second->data.size());
  }
  return chunks;
}

}  // namespace common_compiler::mesh
