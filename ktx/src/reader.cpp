/*
 * Turns the bytes of a KTX2 file into a Texture that owns copies of its level data. decode first
 * has read_header validate the fixed fields and the extent of the level index, then calls
 * read_level for each level, which copies plain data or hands it to inflate. The order matters:
 * read_level does not repeat the header's checks and relies on them for its index reads and its
 * size calculation. The first failure ends the decoding, and no partial texture is returned.
 */
#include "ktx/reader.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>

#include <fmt/format.h>
#include <zstd.h>

#include "file_layout.hpp"
#include "ktx/format.hpp"
#include "texture_layout.hpp"

namespace ktx {

namespace {

using detail::get;

// Returning std::unexpected rather than a full std::expected lets the same helper serve functions
// with different result types, since it converts to each of them.
std::unexpected<Error> fail(Error::Kind kind, std::string detail) { return std::unexpected(Error{kind, std::move(detail)}); }

std::unexpected<Error> malformed(std::string detail) { return fail(Error::Kind::Malformed, std::move(detail)); }

/// Whether [offset, offset + length) lies inside a file of `size` bytes.
bool fits(std::uint64_t offset, std::uint64_t length, std::size_t size) {
  // Subtracting avoids the wraparound that offset + length could have in 64 bits. For a file of
  // 200 bytes, offset 100 and length 2^64 - 50 would sum to 50, but here the length is compared
  // with 100 and refused. An empty range at the very end fits.
  return offset <= size && length <= size - offset;
}

std::expected<void, Error> check_supercompression(std::uint32_t scheme) {
  switch (scheme) {
    case detail::supercompression_none:
    case detail::supercompression_zstd: return {};
    case detail::supercompression_basis_lz:
      return fail(Error::Kind::UnsupportedSupercompression, "supercompression scheme BasisLZ (1) is not supported");
    case detail::supercompression_zlib:
      return fail(Error::Kind::UnsupportedSupercompression, "supercompression scheme ZLIB (3) is not supported");
    default:
      return fail(Error::Kind::UnsupportedSupercompression,
                  fmt::format("supercompression scheme {} is unknown and not supported", scheme));
  }
}

std::expected<Texture, Error> read_header(std::span<const std::byte> bytes) {
  // 80 bytes cover the identifier, the nine header fields and the index, so once this passes the
  // fixed-offset reads below stay in bounds. The size is tested first because memcmp needs 12
  // readable bytes.
  if (bytes.size() < detail::level_index_offset ||
      std::memcmp(bytes.data(), detail::identifier.data(), detail::identifier.size()) != 0)
    return fail(Error::Kind::NotKtx2, "the data does not start with the KTX 2.0 identifier");
  Texture texture;
  auto field = [&](std::size_t i) { return get<std::uint32_t>(bytes, detail::header_offset + 4 * i); };
  texture.vk_format = field(0);
  texture.type_size = field(1);
  texture.pixel_width = field(2);
  texture.pixel_height = field(3);
  texture.pixel_depth = field(4);
  texture.layer_count = field(5);
  texture.face_count = field(6);
  const std::uint32_t level_count = field(7);
  texture.supercompression_scheme = field(8);
  // The scheme is checked before the format, so a file with both unsupported is reported by its
  // scheme.
  if (auto scheme = check_supercompression(texture.supercompression_scheme); !scheme)
    return std::unexpected(scheme.error());
  const std::optional<FormatDescription> format = describe_format(texture.vk_format);
  if (!format) return fail(Error::Kind::UnsupportedFormat, fmt::format("vkFormat {} is not supported", texture.vk_format));
  if (texture.type_size != format->type_size)
    return malformed(fmt::format("typeSize {} does not match vkFormat {}", texture.type_size, texture.vk_format));
  if (texture.pixel_width == 0) return malformed("pixelWidth is 0");
  // A height of 0 marks a one-dimensional texture, which cannot have depth.
  if (texture.pixel_height == 0 && texture.pixel_depth != 0) return malformed("a texture with depth has no height");
  if (texture.face_count != 1 && texture.face_count != 6)
    return malformed(fmt::format("faceCount is {}, not 1 or 6", texture.face_count));
  if (texture.face_count == 6 && (texture.pixel_width != texture.pixel_height || texture.pixel_depth != 0))
    return malformed(fmt::format("a cube map of {} x {} x {} texels", texture.pixel_width, texture.pixel_height,
                                 texture.pixel_depth));
  // The bit width of the largest edge is the number of halvings down to 1, counting the base: 256
  // gives 9 levels, and 5 gives 3 (5, 2, 1).
  const auto full_chain = static_cast<std::uint32_t>(
      std::bit_width(std::max({texture.pixel_width, texture.pixel_height, texture.pixel_depth})));
  if (level_count > full_chain) return malformed(fmt::format("levelCount {} exceeds the full chain of {}", level_count, full_chain));
  // A stored count of 0 passes the test above and becomes 1, so later code can count on at least
  // one level.
  texture.level_count = std::max(1u, level_count);
  // The format is already known to be supported, so an empty result can only mean the limit was
  // passed. Success here also guarantees that read_level gets a size for each level.
  if (!detail::total_data_size(texture)) return malformed("the image data would exceed 1 GiB");
  // Three levels need 80 + 3 * 24 = 152 bytes. read_level reads its index entry without a bounds
  // check of its own and depends on this one.
  if (!fits(detail::level_index_offset, std::uint64_t(detail::level_index_entry_size) * texture.level_count, bytes.size()))
    return malformed("the level index runs past the end of the file");
  const std::uint32_t dfd_offset = get<std::uint32_t>(bytes, detail::index_offset);
  const std::uint32_t dfd_length = get<std::uint32_t>(bytes, detail::index_offset + 4);
  const std::uint32_t kvd_offset = get<std::uint32_t>(bytes, detail::index_offset + 8);
  const std::uint32_t kvd_length = get<std::uint32_t>(bytes, detail::index_offset + 12);
  const std::uint64_t sgd_offset = get<std::uint64_t>(bytes, detail::index_offset + 16);
  const std::uint64_t sgd_length = get<std::uint64_t>(bytes, detail::index_offset + 24);
  // Only the ranges of these three sections are checked; their contents are not interpreted.
  if (!fits(dfd_offset, dfd_length, bytes.size()) || !fits(kvd_offset, kvd_length, bytes.size()) ||
      !fits(sgd_offset, sgd_length, bytes.size()))
    return malformed("the descriptor, key/value or global data run past the end of the file");
  return texture;
}

/// A Zstandard level inflated frame by frame. The output grows with the data actually
/// inflated, so a frame header that claims a large size allocates nothing for it.
std::expected<std::vector<std::byte>, Error> inflate(std::span<const std::byte> stored, std::uint64_t expected,
                                                     std::uint32_t level) {
  // The deleter frees the context on each of the return paths below.
  std::unique_ptr<ZSTD_DCtx, std::size_t (*)(ZSTD_DCtx*)> context(ZSTD_createDCtx(), &ZSTD_freeDCtx);
  if (!context) return fail(Error::Kind::Decompression, "Zstandard: no decompression context");
  std::vector<std::byte> out;
  std::vector<std::byte> chunk(ZSTD_DStreamOutSize());
  ZSTD_inBuffer in{stored.data(), stored.size(), 0};
  // Starting at 1 makes the loop run once even for empty input, which then fails as a truncated
  // frame instead of passing as a finished one.
  std::size_t pending = 1;  // 0 once the last frame read is complete
  // Input may be used up while the context still holds output to flush, so the loop also continues
  // while pending is not 0. Conversely, input left after a finished frame starts another one.
  while (in.pos < in.size || pending != 0) {
    ZSTD_outBuffer buffer{chunk.data(), chunk.size(), 0};
    const std::size_t before = in.pos;
    pending = ZSTD_decompressStream(context.get(), &buffer, &in);
    // Errors come back in the same integer as the progress hint, so they must be ruled out before
    // pending is used.
    if (ZSTD_isError(pending))
      return fail(Error::Kind::Decompression, fmt::format("level {}: Zstandard: {}", level, ZSTD_getErrorName(pending)));
    // Tested before the append, so the output never holds more than the expected size.
    if (out.size() + buffer.pos > expected)
      return fail(Error::Kind::Decompression, fmt::format("level {} inflates past {} bytes", level, expected));
    out.insert(out.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(buffer.pos));
    // With output space available, a call that neither consumes nor produces anything would repeat
    // forever; it means the frame needs more input than the level has.
    if (buffer.pos == 0 && in.pos == before)
      return fail(Error::Kind::Decompression, fmt::format("level {}: the Zstandard data ends inside a frame", level));
  }
  if (out.size() != expected)
    return fail(Error::Kind::Decompression,
                fmt::format("level {} inflates to {} bytes, not {}", level, out.size(), expected));
  return out;
}

std::expected<std::vector<std::byte>, Error> read_level(std::span<const std::byte> bytes, const Texture& texture,
                                                        std::uint32_t level) {
  // Level 2 has its entry at 80 + 24 * 2 = 128.
  const std::size_t entry = detail::level_index_offset + detail::level_index_entry_size * level;
  const auto offset = get<std::uint64_t>(bytes, entry);
  const auto length = get<std::uint64_t>(bytes, entry + 8);
  const auto uncompressed = get<std::uint64_t>(bytes, entry + 16);
  // The dereference relies on read_header having accepted the total size, which covers each level.
  const std::uint64_t expected = *detail::level_data_size(texture, level);
  // This must come before subspan, which does not check its arguments.
  if (!fits(offset, length, bytes.size())) return malformed(fmt::format("level {} runs past the end of the file", level));
  if (uncompressed != expected)
    return malformed(fmt::format("level {} holds {} bytes, not {}", level, uncompressed, expected));
  const std::span<const std::byte> stored = bytes.subspan(offset, length);
  if (texture.supercompression_scheme == detail::supercompression_none) {
    // Without supercompression the stored length has to equal the implied size as well; for
    // Zstandard the two may differ, and inflate checks the result instead.
    if (length != expected) return malformed(fmt::format("level {} is {} bytes long, not {}", level, length, expected));
    return std::vector<std::byte>(stored.begin(), stored.end());
  }
  return inflate(stored, expected, level);
}

}  // namespace

std::expected<Texture, Error> decode(std::span<const std::byte> bytes) {
  std::expected<Texture, Error> texture = read_header(bytes);
  if (!texture) return texture;
  texture->levels.reserve(texture->level_count);
  for (std::uint32_t level = 0; level < texture->level_count; ++level) {
    std::expected<std::vector<std::byte>, Error> data = read_level(bytes, *texture, level);
    if (!data) return std::unexpected(data.error());
    texture->levels.push_back(std::move(*data));
  }
  return texture;
}

std::expected<Texture, Error> read_file(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return fail(Error::Kind::Io, fmt::format("cannot open {}", path.string()));
  std::vector<char> chars((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (file.bad()) return fail(Error::Kind::Io, fmt::format("cannot read {}", path.string()));
  // The character buffer can go away on return because the decoded levels are copies.
  return decode(std::as_bytes(std::span(chars)));
}

}  // namespace ktx
