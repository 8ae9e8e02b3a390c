/*
 * Turns height-field sources (samples in memory, raw binary files or PNG images) into fields whose
 * heights are rescaled to start at zero. `load_hfields` reads the referenced files into a byte map
 * and passes it to `load_from_bufs`, which decodes each source to a `Grid`, checks it and builds
 * the field. The check must come before the build, which relies on non-empty, finite samples. The
 * first failure ends the whole load, and no partial map is returned.
 */
#include "tarvensim/loader/hfield.hpp"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include <fmt/core.h>

#include "png_red_channel.hpp"
#include "tarven_utils/text.hpp"
#include "tarvensim_core/model/hfield/grid.hpp"

namespace tarvensim::loader::hfield {

using common_compiler::error::LoadError;
using tarvensim_core::model::hfield::HField;
using velkora_scene_descriptor::hfield::HFieldBuffer;
using velkora_scene_descriptor::hfield::HFieldPath;
using velkora_scene_descriptor::hfield::HFieldSource;

namespace {

// Decoded samples before rescaling. Nothing ties the sample count to `nrow` times `ncol` until
// `check_grid` has passed, since an in-memory source states the two separately.
struct Grid {
  std::vector<float> samples;
  std::uint64_t nrow = 0;
  std::uint64_t ncol = 0;
};

LoadError compile_error(std::string text) { return LoadError{LoadError::Compile{std::move(text)}}; }

// Assembles the value from its highest byte down, so the result does not depend on the host's byte
// order: bytes 01 02 00 00 give 2 · 256 + 1 = 513. The caller must make sure that four bytes exist
// from `at` on.
std::uint32_t read_u32_le(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  // Without the cast to unsigned, a byte of 0x80 or above could sign-extend and set all the higher
  // bits.
  for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
  return value;
}

// The layout is a row count and a column count of four bytes each, then one 32-bit float per
// sample. The length must match exactly: a 2 x 3 grid takes 8 + 4 · 6 = 32 bytes, and a longer
// file is refused like a shorter one.
std::expected<Grid, LoadError> decode_binary(const std::string& bytes, const std::filesystem::path& path) {
  const std::string quoted = tarven_utils::text::debug(path.string());
  if (bytes.size() < 8) return std::unexpected(compile_error(fmt::format("unexpected file size in file: {}", quoted)));
  const std::uint64_t nrow = read_u32_le(bytes, 0);
  const std::uint64_t ncol = read_u32_le(bytes, 4);
  if (nrow == 0 || ncol == 0) {
    return std::unexpected(LoadError{LoadError::Parse{fmt::format("non-positive hfield dimensions in file : {}", quoted)}});
  }
  // nrow · ncol < 2^64; four bytes per sample may not fit: such a file is too short.
  const std::uint64_t count = nrow * ncol;
  // The division comes first so that `8 + 4 * count` cannot wrap round to a small size that
  // happens to match. Passing this test also ties the allocation below to bytes that are really
  // present.
  if (count > (UINT64_MAX - 8) / 4 || bytes.size() != 8 + 4 * count) {
    return std::unexpected(compile_error(fmt::format("unexpected file size in file: {}", quoted)));
  }
  Grid grid{std::vector<float>(count), nrow, ncol};
  for (std::uint64_t i = 0; i < count; ++i) {
    const std::uint32_t raw = read_u32_le(bytes, 8 + 4 * i);
    // Copies the bit pattern unchanged, so a NaN or an infinity in the file survives to be refused
    // by `check_grid`.
    std::memcpy(&grid.samples[i], &raw, sizeof raw);
  }
  return grid;
}

/// "creating dynamic image failed: {file}: {cause}".
std::expected<Grid, LoadError> decode_png(const std::string& bytes, const std::filesystem::path& path) {
  static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  const auto failed = [&](std::string_view cause) {
    return std::unexpected(compile_error(
        fmt::format("creating dynamic image failed: {}: {}", tarven_utils::text::debug(path.string()), cause)));
  };
  // Only PNG is read: other images get a reason of their own.
  if (bytes.size() < sizeof kSignature || std::memcmp(bytes.data(), kSignature, sizeof kSignature) != 0) {
    return failed("the file is not a PNG image");
  }
  auto channel = decode_png_red_channel(bytes);
  if (!channel) return failed(fmt::format("the PNG image could not be decoded ({})", channel.error()));
  return Grid{std::move(channel->samples), channel->nrow, channel->ncol};
}

enum class FileKind { Binary, Png };

// A known content type wins over the suffix: "image/png" on a file named a.hfield is decoded as
// PNG. Any other content type falls through to the suffix, which must be all lower or all upper
// case, so ".Png" is refused.
std::expected<FileKind, LoadError> file_kind(const HFieldPath& source, const std::filesystem::path& resolved) {
  if (source.content_type == "image/vnd.mujoco.hfield") return FileKind::Binary;
  if (source.content_type == "image/png") return FileKind::Png;
  const std::string extension = resolved.extension().string();
  if (extension == ".png" || extension == ".PNG") return FileKind::Png;
  if (extension == ".hfield" || extension == ".HFIELD") return FileKind::Binary;
  return std::unexpected(LoadError{LoadError::Parse{"Unsupported file suffix"}});
}

std::expected<Grid, LoadError> grid_of(const std::filesystem::path& base_dir, const HFieldSource& source,
                                       ByteMap& bytes) {
  if (const auto* buffer = std::get_if<HFieldBuffer>(&source.source_type)) {
    // An in-memory source brings its own dimensions, whereas for a file the dimensions come from
    // the decoded bytes and those of `source` are not consulted.
    return Grid{buffer->hfield, source.nrow, source.ncol};
  }
  const auto& file = std::get<HFieldPath>(source.source_type);
  const std::filesystem::path resolved = resolve_asset_path(base_dir, file.path);
  std::optional<std::string> content;
  if (auto entry = bytes.find(resolved); entry != bytes.end()) {
    content = std::move(entry->second);
    bytes.erase(entry);
  }
  // The optional tells a missing entry from an empty file: the empty one goes on to the decoder
  // and fails there with a size or format error.
  if (!content) return std::unexpected(compile_error(fmt::format("failed to load buf: {}", resolved.string())));
  auto kind = file_kind(file, resolved);
  if (!kind) return std::unexpected(std::move(kind.error()));
  return *kind == FileKind::Png ? decode_png(*content, resolved) : decode_binary(*content, resolved);
}

/// A grid a height-field shape can use: at least 2 × 2, one finite sample per cell.
std::expected<void, LoadError> check_grid(const std::string& name, const Grid& grid) {
  // `min_max` reads the first sample unconditionally and depends on this refusal.
  if (grid.samples.empty()) return std::unexpected(compile_error(fmt::format("height field '{}' has no samples", name)));
  if (grid.nrow < 2 || grid.ncol < 2) {
    return std::unexpected(compile_error(fmt::format("height field '{}' needs at least 2 rows and 2 columns, got {} x {}",
                                                     name, grid.nrow, grid.ncol)));
  }
  // `ncol` is at least 2 here, so the division is defined. It keeps a huge stated grid from
  // wrapping to a product equal to the sample count.
  if (grid.nrow > UINT64_MAX / grid.ncol || grid.samples.size() != grid.nrow * grid.ncol) {
    return std::unexpected(compile_error(fmt::format("height field '{}' has {} samples for a grid of {} x {}", name,
                                                     grid.samples.size(), grid.nrow, grid.ncol)));
  }
  for (std::size_t i = 0; i < grid.samples.size(); ++i) {
    // A NaN compares false with everything, so `min_max` could miss it, and an infinity would make
    // the range infinite.
    if (!std::isfinite(grid.samples[i])) {
      return std::unexpected(compile_error(
          fmt::format("height field '{}' has a non-finite sample {} at index {}", name,
                      tarven_utils::text::display(grid.samples[i]), i)));
    }
  }
  return {};
}

/// Minimum and maximum, seeded with the first sample.
std::pair<float, float> min_max(const std::vector<float>& samples) {
  float lo = samples.front();
  float hi = samples.front();
  for (float s : samples) {
    if (s > hi) hi = s;
    if (s < lo) lo = s;
  }
  return {lo, hi};
}

// Takes the grid by value because the samples are rescaled in place and then moved into the field.
HField build_field(const std::string& name, const HFieldSource& source, Grid grid) {
  const auto [lo, hi] = min_max(grid.samples);
  // A maximum of exactly zero is replaced by 1: samples -1 and 0 give a range of 2 and heights of
  // 0 and half of `height_scale`. An all-zero grid gets a range of 1 and stays at zero.
  const float top = hi == 0.0f ? 1.0f : hi;
  const float range = top - lo;
  // The lowest sample maps to 0 and `top` to `height_scale`: samples 2 and 4 with a scale of 3
  // become 0 and 3. A flat grid of fives has no range and becomes all zero instead of dividing by
  // zero.
  for (float& s : grid.samples) s = range == 0.0f ? 0.0f : ((s - lo) / range) * source.height_scale;
  // Measured on the rescaled heights, and before they are moved into the field below.
  const float box_top = min_max(grid.samples).second;

  const tarvensim_core::model::hfield::HFieldGrid placed =
      tarvensim_core::model::hfield::sample_grid(source.size, grid.nrow, grid.ncol);

  HField field;
  field.heights = std::move(grid.samples);
  field.name = name;
  field.nrow = grid.nrow;
  field.ncol = grid.ncol;
  field.size = source.size;
  // The box is centred on the origin in x and y. Its lower face is fixed whatever the samples are,
  // and only the upper face follows them.
  field.bound = phys_geom::aabb3::Aabb3{Eigen::Vector3f(-placed.half_x, -placed.half_y, -1000.0f),
                                        Eigen::Vector3f(placed.half_x, placed.half_y, box_top)};
  return field;
}

}  // namespace

std::expected<HFieldMap, LoadError> HFieldSetLoader::load_hfields() && {
  ByteMap bytes;
  for (const auto& [name, source] : hfields) {
    const auto* file = std::get_if<HFieldPath>(&source.source_type);
    if (file == nullptr) continue;
    const std::filesystem::path resolved = resolve_asset_path(base_dir, file->path);
    auto content = read_asset_file(resolved);
    if (!content) return std::unexpected(std::move(content.error()));
    bytes.insert_or_assign(resolved, std::move(*content));
  }
  return std::move(*this).load_from_bufs(bytes);
}

std::expected<HFieldMap, LoadError> HFieldSetLoader::load_from_bufs(ByteMap& bytes) && {
  // Takes the table out of the loader. The explicit clear is needed because a moved-from map is
  // only guaranteed to be valid, not empty.
  std::map<std::string, HFieldSource> table = std::move(hfields);
  hfields.clear();
  HFieldMap fields;
  for (auto& [name, source] : table) {
    auto grid = grid_of(base_dir, source, bytes);
    if (!grid) return std::unexpected(std::move(grid.error()));
    if (auto ok = check_grid(name, *grid); !ok) return std::unexpected(std::move(ok.error()));
    fields.emplace(name, build_field(name, source, std::move(*grid)));
  }
  return fields;
}

}  // namespace tarvensim::loader::hfield
