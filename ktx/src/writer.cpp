/*
 * Serialises a Texture into a KTX2 file image and optionally stores it on disk. encode validates
 * the texture through check, builds the descriptor and key/value blocks, and fixes the offsets of
 * all sections before it allocates the output once and fills it in. Because the buffer starts
 * zeroed, padding between sections needs no writes of its own. write_file adds only the file
 * handling around encode.
 */
#include "ktx/writer.hpp"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <numeric>
#include <string_view>

#include <fmt/format.h>

#include "data_format_descriptor.hpp"
#include "file_layout.hpp"
#include "ktx/format.hpp"
#include "texture_layout.hpp"

namespace ktx {

namespace {

using detail::put;

constexpr std::string_view writer_key = "KTXwriter";
constexpr std::string_view writer_name = "tarvensim ktx";

std::size_t align_up(std::size_t offset, std::size_t alignment) {
  // Division is used instead of a bit mask because the alignment need not be a power of two; it is
  // 12 for 3-byte texels, where 208 becomes 216.
  return (offset + alignment - 1) / alignment * alignment;
}

/// The one key/value pair: keyAndValueByteLength, the key and the value, each ending in
/// NUL, padded to 4 bytes.
std::vector<std::byte> key_value_data() {
  // The length counts both NULs but neither itself nor the padding: 9 + 1 + 13 + 1 = 24, for a
  // block of 4 + 24 = 28 bytes.
  const std::size_t length = writer_key.size() + 1 + writer_name.size() + 1;
  std::vector<std::byte> out(align_up(4 + length, 4), std::byte{0});
  put<std::uint32_t>(out, 0, static_cast<std::uint32_t>(length));
  std::memcpy(out.data() + 4, writer_key.data(), writer_key.size());
  // The extra 1 skips the NUL after the key, which the zeroed buffer already holds, as it does the
  // one after the value.
  std::memcpy(out.data() + 4 + writer_key.size() + 1, writer_name.data(), writer_name.size());
  return out;
}

// Returns the format description on success, so encode needs no second lookup. Texture is a plain
// struct that callers can edit, so the fields are checked again here even if create made it.
std::expected<FormatDescription, Error> check(const Texture& texture) {
  auto invalid = [](std::string detail) {
    return std::unexpected(Error{Error::Kind::InvalidTexture, std::move(detail)});
  };
  const std::optional<FormatDescription> format = describe_format(texture.vk_format);
  if (!format) return invalid(fmt::format("vkFormat {} is not supported", texture.vk_format));
  if (texture.type_size != format->type_size)
    return invalid(fmt::format("typeSize {} does not match vkFormat {}", texture.type_size, texture.vk_format));
  if (texture.pixel_width == 0) return invalid("a texture has no texels at width 0");
  if (texture.face_count != 1 && texture.face_count != 6)
    return invalid(fmt::format("a texture has 1 or 6 faces, not {}", texture.face_count));
  // The loop below and encode index levels by level_count, so the two counts have to agree first.
  if (texture.level_count == 0 || texture.level_count != texture.levels.size())
    return invalid(fmt::format("{} levels are given for a level count of {}", texture.levels.size(), texture.level_count));
  // Passing this guarantees a size for each level, which the dereference in the loop depends on.
  if (!detail::total_data_size(texture)) return invalid("the texture holds more than 1 GiB");
  for (std::uint32_t level = 0; level < texture.level_count; ++level) {
    const std::uint64_t expected = *detail::level_data_size(texture, level);
    // An exact match is required because encode takes both the offsets and the stored lengths from
    // the buffer sizes.
    if (texture.levels[level].size() != expected)
      return invalid(fmt::format("level {} holds {} bytes, not {}", level, texture.levels[level].size(), expected));
  }
  return *format;
}

}  // namespace

std::expected<std::vector<std::byte>, Error> encode(const Texture& texture) {
  const std::expected<FormatDescription, Error> format = check(texture);
  if (!format) return std::unexpected(format.error());
  const std::uint32_t levels = texture.level_count;
  const std::vector<std::byte> dfd = detail::data_format_descriptor(*format);
  const std::vector<std::byte> kvd = key_value_data();
  const std::size_t dfd_offset = detail::level_index_offset + detail::level_index_entry_size * levels;
  const std::size_t kvd_offset = dfd_offset + dfd.size();
  // Texel sizes of 3 and 6 both give 12, a size of 8 gives 8, and a size of 1 gives 4.
  const std::size_t level_alignment = std::lcm(std::size_t(format->texel_size), std::size_t(4));

  // Level data goes smallest level first.
  std::vector<std::size_t> level_offsets(levels);
  std::size_t end = kvd_offset + kvd.size();
  // The unsigned counter is tested before it is decremented, so three levels are visited as 2, 1,
  // 0 and the loop ends without using a wrapped index.
  for (std::uint32_t level = levels; level-- > 0;) {
    // For a single RGB8 level the descriptor starts at 104 and takes 76 bytes, and the key/value
    // block ends at 208, so the level starts at 216 after 8 bytes of padding.
    level_offsets[level] = align_up(end, level_alignment);
    end = level_offsets[level] + texture.levels[level].size();
  }

  // Level 0 was placed last, so end is now the size of the whole file, with no padding after it.
  std::vector<std::byte> out(end, std::byte{0});
  std::memcpy(out.data(), detail::identifier.data(), detail::identifier.size());
  // The order must match the field indices that read_header uses. The scheme is written as none
  // whatever the texture's own field says, since a texture read from a Zstandard file holds its
  // levels inflated.
  const std::uint32_t header[] = {texture.vk_format,   texture.type_size,  texture.pixel_width,
                                  texture.pixel_height, texture.pixel_depth, texture.layer_count,
                                  texture.face_count,   levels,             detail::supercompression_none};
  for (std::size_t i = 0; i < std::size(header); ++i) put<std::uint32_t>(out, detail::header_offset + 4 * i, header[i]);
  put<std::uint32_t>(out, detail::index_offset + 0, static_cast<std::uint32_t>(dfd_offset));
  put<std::uint32_t>(out, detail::index_offset + 4, static_cast<std::uint32_t>(dfd.size()));
  put<std::uint32_t>(out, detail::index_offset + 8, static_cast<std::uint32_t>(kvd_offset));
  put<std::uint32_t>(out, detail::index_offset + 12, static_cast<std::uint32_t>(kvd.size()));
  put<std::uint64_t>(out, detail::index_offset + 16, 0);  // no supercompression global data
  put<std::uint64_t>(out, detail::index_offset + 24, 0);
  // The index lists level 0 first although its data comes last in the file; the stored offsets
  // connect the two orders.
  for (std::uint32_t level = 0; level < levels; ++level) {
    const std::size_t entry = detail::level_index_offset + detail::level_index_entry_size * level;
    const std::uint64_t length = texture.levels[level].size();
    put<std::uint64_t>(out, entry, level_offsets[level]);
    put<std::uint64_t>(out, entry + 8, length);
    // Stored and uncompressed lengths are equal without supercompression, and read_level refuses a
    // file where they are not.
    put<std::uint64_t>(out, entry + 16, length);
    std::ranges::copy(texture.levels[level], out.begin() + static_cast<std::ptrdiff_t>(level_offsets[level]));
  }
  std::ranges::copy(dfd, out.begin() + static_cast<std::ptrdiff_t>(dfd_offset));
  std::ranges::copy(kvd, out.begin() + static_cast<std::ptrdiff_t>(kvd_offset));
  return out;
}

std::expected<void, Error> write_file(const Texture& texture, const std::filesystem::path& path) {
  // Encoding comes before opening, so a texture that fails the checks leaves an existing file at
  // the path untouched.
  std::expected<std::vector<std::byte>, Error> bytes = encode(texture);
  if (!bytes) return std::unexpected(bytes.error());
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!file) return std::unexpected(Error{Error::Kind::Io, fmt::format("cannot create {}", path.string())});
  file.write(reinterpret_cast<const char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()));
  // Closing flushes the buffered bytes, so a write error that appears only then is still seen by
  // the test below.
  file.close();
  if (!file) return std::unexpected(Error{Error::Kind::Io, fmt::format("cannot write {}", path.string())});
  return {};
}

}  // namespace ktx
