#include "png_mutator.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

#include <zlib.h>

namespace tarven_fuzz::png {

namespace {

using Chunk = std::pair<std::string, Bytes>;
constexpr std::array<std::uint8_t, 8> kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
// Inflated image data beyond this is cut: the mutants stay small and quick to run.
constexpr std::size_t kMaxImageData = std::size_t{1} << 20;

std::uint32_t read_be32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

void append_be32(Bytes& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

Bytes serialise(const std::vector<Chunk>& chunks) {
  Bytes out(kSignature.begin(), kSignature.end());
  for (const auto& [type, data] : chunks) {
    append_be32(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t type_at = out.size();
    out.insert(out.end(), type.begin(), type.end());
    out.insert(out.end(), data.begin(), data.end());
    // The CRC covers the type and the data.
    append_be32(out, static_cast<std::uint32_t>(crc32(0, out.data() + type_at, static_cast<uInt>(4 + data.size()))));
  }
  return out;
}

// The zlib stream inflated, as far as it goes.
Bytes inflate_all(const Bytes& compressed) {
  Bytes out(kMaxImageData);
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) return {};
  stream.next_in = const_cast<Bytef*>(compressed.data());
  stream.avail_in = static_cast<uInt>(compressed.size());
  stream.next_out = out.data();
  stream.avail_out = static_cast<uInt>(out.size());
  inflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  inflateEnd(&stream);
  return out;
}

Bytes deflate_all(const Bytes& raw) {
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  Bytes out(size);
  if (compress2(out.data(), &size, raw.data(), static_cast<uLong>(raw.size()), Z_BEST_SPEED) != Z_OK) return {};
  out.resize(size);
  return out;
}

template <class T, std::size_t N>
T pick(std::mt19937& random, const std::array<T, N>& values) {
  return values[std::uniform_int_distribution<std::size_t>(0, N - 1)(random)];
}

// Bytes per scanline (with its filter byte) of a non-interlaced image.
std::size_t row_bytes(std::uint32_t width, int depth, int color_type) {
  const int channels = color_type == 2 ? 3 : color_type == 4 ? 2 : color_type == 6 ? 4 : 1;
  return 1 + (std::size_t{width} * static_cast<std::size_t>(channels * depth) + 7) / 8;
}

void mutate_header(Bytes& header, std::mt19937& random) {
  if (header.size() != 13) return;
  auto put_be32 = [&](std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) header[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
  };
  switch (random() % 5) {
    case 0:
      put_be32(0, pick<std::uint32_t>(random, std::array<std::uint32_t, 8>{0, 1, 2, 3, 7, 33, 1 << 24, 0x7fffffff}));
      break;
    case 1:
      put_be32(4, pick<std::uint32_t>(random, std::array<std::uint32_t, 8>{0, 1, 2, 3, 7, 33, 1 << 24, 0x7fffffff}));
      break;
    case 2: header[8] = pick<std::uint8_t>(random, std::array<std::uint8_t, 7>{1, 2, 4, 8, 16, 3, 0}); break;
    case 3: header[9] = pick<std::uint8_t>(random, std::array<std::uint8_t, 7>{0, 2, 3, 4, 6, 1, 7}); break;
    default: header[12] = static_cast<std::uint8_t>(random() % 3); break;
  }
}

// Image data of the size the header asks for (non-interlaced), every scanline with a
// filter type (0 to 4, now and then an invalid one) and random samples.
Bytes well_sized_image_data(const Bytes& header, std::mt19937& random) {
  if (header.size() != 13) return {};
  const std::uint32_t width = read_be32(header.data());
  const std::uint32_t height = read_be32(header.data() + 4);
  const std::size_t row = row_bytes(width, header[8], header[9]);
  if (width == 0 || height == 0 || row > kMaxImageData || std::size_t{height} > kMaxImageData / row) return {};
  Bytes data(row * height);
  for (std::size_t i = 0; i < data.size(); ++i)
    data[i] = static_cast<std::uint8_t>(i % row == 0 ? random() % 6 : random());
  return data;
}

}  // namespace

std::optional<std::vector<Chunk>> chunks_of(const Bytes& bytes) {
  if (bytes.size() < kSignature.size() || !std::equal(kSignature.begin(), kSignature.end(), bytes.begin())) return std::nullopt;
  std::vector<Chunk> chunks;
  std::size_t at = kSignature.size();
  while (at < bytes.size()) {
    if (bytes.size() - at < 12) return std::nullopt;
    const std::uint32_t length = read_be32(bytes.data() + at);
    if (length > bytes.size() - at - 12) return std::nullopt;
    chunks.emplace_back(std::string(bytes.begin() + static_cast<std::ptrdiff_t>(at + 4), bytes.begin() + static_cast<std::ptrdiff_t>(at + 8)),
                        Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(at + 8), bytes.begin() + static_cast<std::ptrdiff_t>(at + 8 + length)));
    at += 12 + length;
  }
  return chunks;
}

Bytes mutate(const Bytes& input, std::size_t max_size, std::mt19937& random, const GenericMutate& generic) {
  auto parsed = chunks_of(input);
  // Now and then the framing itself is edited, so that broken files keep coming too.
  if (!parsed || parsed->empty() || random() % 8 == 0) return generic(input, max_size);
  std::vector<Chunk> chunks = std::move(*parsed);

  // The image data is handled inflated, as one piece.
  Bytes compressed;
  for (const auto& [type, data] : chunks)
    if (type == "IDAT") compressed.insert(compressed.end(), data.begin(), data.end());
  Bytes image = inflate_all(compressed);
  std::erase_if(chunks, [](const Chunk& chunk) { return chunk.first == "IDAT"; });
  Bytes* header = chunks.front().first == "IHDR" ? &chunks.front().second : nullptr;

  switch (random() % 6) {
    case 0:
      if (header != nullptr) mutate_header(*header, random);
      break;
    case 1:
      image = generic(image, kMaxImageData);
      break;
    case 2:
      if (header != nullptr) mutate_header(*header, random);
      if (header != nullptr) image = well_sized_image_data(*header, random);
      break;
    case 3: {
      // A palette of 1 to 256 entries, and sometimes transparency for it.
      Bytes palette(3 * (1 + random() % 256));
      for (auto& b : palette) b = static_cast<std::uint8_t>(random());
      std::erase_if(chunks, [](const Chunk& chunk) { return chunk.first == "PLTE" || chunk.first == "tRNS"; });
      const auto at = chunks.begin() + (chunks.size() > 1 ? 1 : 0);
      chunks.insert(at, {"PLTE", std::move(palette)});
      if (random() % 2 == 0) chunks.insert(chunks.begin() + (chunks.size() > 2 ? 2 : 1), {"tRNS", Bytes(1 + random() % 256, 0x80)});
      break;
    }
    case 4: {
      // A chunk other than the header dropped or repeated.
      if (chunks.size() < 2) break;
      const std::size_t at = 1 + random() % (chunks.size() - 1);
      if (random() % 2 == 0) chunks.erase(chunks.begin() + static_cast<std::ptrdiff_t>(at));
      else chunks.insert(chunks.begin() + static_cast<std::ptrdiff_t>(at), chunks[at]);
      break;
    }
    default: {
      Chunk& chunk = chunks[random() % chunks.size()];
      chunk.second = generic(chunk.second, max_size);
      break;
    }
  }

  // The image data goes back before the closing chunk, split in two now and then.
  Bytes deflated = deflate_all(image);
  auto end = std::find_if(chunks.begin(), chunks.end(), [](const Chunk& chunk) { return chunk.first == "IEND"; });
  if (random() % 4 == 0 && deflated.size() > 1) {
    const auto half = deflated.begin() + static_cast<std::ptrdiff_t>(deflated.size() / 2);
    end = chunks.insert(end, {"IDAT", Bytes(half, deflated.end())});
    deflated.erase(half, deflated.end());
  }
  chunks.insert(end, {"IDAT", std::move(deflated)});
  Bytes out = serialise(chunks);
  return out.size() <= max_size ? out : generic(input, max_size);
}

}  // namespace tarven_fuzz::png
