#include "crate_compression.hpp"

#include <lz4.h>

#include <limits>

namespace usd::crate {
namespace {

constexpr std::uint64_t kLz4Ratio = 255;
/// No single decompressed block of a crate file is allowed to exceed this.
constexpr std::uint64_t kMaxDecompressed = std::uint64_t{1} << 31;

/// One LZ4 block into `out`, which it must fit.
void decompress_block(const ByteReader& blob, std::string_view block, std::string& out, std::uint64_t capacity,
                      std::string_view what) {
  if (block.size() > static_cast<std::uint64_t>(std::numeric_limits<int>::max()))
    blob.fail(fmt::format("{} has an LZ4 block of {} bytes", what, block.size()));
  std::uint64_t room = capacity - out.size();
  std::uint64_t bound = std::min<std::uint64_t>(room, lz4_capacity(block.size()));
  std::size_t start = out.size();
  out.resize(start + bound);
  int written =
      LZ4_decompress_safe(block.data(), out.data() + start, static_cast<int>(block.size()), static_cast<int>(bound));
  if (written < 0) blob.fail(fmt::format("{} has corrupt LZ4 data (decoding stops at its byte {})", what, -written - 1));
  out.resize(start + static_cast<std::size_t>(written));
}

}  // namespace

std::uint64_t lz4_capacity(std::uint64_t compressed_size) { return compressed_size * kLz4Ratio + 16; }

// USDC file format, "Compression > LZ4 Compression": a first byte of 0 means one LZ4
// block follows; n > 0 means n chunks follow, each an int32 size and that many bytes.
std::string read_lz4(ByteReader& in, std::uint64_t compressed_size, std::uint64_t capacity, bool exact,
                     std::string_view what) {
  Where start = in.here();
  if (compressed_size == 0) fail(start, fmt::format("{} has an empty LZ4 blob", what));
  if (capacity > lz4_capacity(compressed_size) || capacity > kMaxDecompressed) {
    fail(start, fmt::format("{} claims {} bytes, more than its LZ4 blob of {} bytes can hold", what, capacity,
                            compressed_size));
  }
  std::string_view bytes = in.take(compressed_size, what);
  ByteReader blob = ByteReader::decoded(bytes, in.part(), start.offset);
  auto chunks = blob.read<std::uint8_t>(what);
  std::string out;
  if (chunks == 0) {
    decompress_block(blob, blob.take(blob.remaining(), what), out, capacity, what);
  } else {
    for (unsigned chunk = 0; chunk < chunks; ++chunk) {
      auto size = blob.read<std::int32_t>(what);
      if (size <= 0) blob.fail(fmt::format("{} has the LZ4 chunk size {}", what, size));
      decompress_block(blob, blob.take(static_cast<std::uint64_t>(size), what), out, capacity, what);
    }
    if (blob.remaining() != 0) blob.fail(fmt::format("{} has {} bytes after its LZ4 chunks", what, blob.remaining()));
  }
  if (exact && out.size() != capacity)
    fail(start, fmt::format("{} decompresses to {} bytes instead of {}", what, out.size(), capacity));
  return out;
}

// USDC file format, "Compression > Integer Compression": the encoded run is the most
// common delta (an integer of the run's width), then a 2-bit code per integer, four to a
// byte, low bits first (0: the common delta; 1, 2, 3: a delta of 8, 16, 32 bits for
// 32-bit integers, 16, 32, 64 bits for 64-bit ones), then those deltas in order. Each
// integer is the running sum of the deltas up to it.
std::vector<std::int64_t> read_compressed_ints(ByteReader& in, std::uint64_t count, int width, std::string_view what) {
  Where start = in.here();
  auto compressed_size = in.read<std::uint64_t>(what);
  if (compressed_size > in.remaining()) {
    fail(start, fmt::format("{} of {} bytes runs past the end ({} bytes left)", what, compressed_size,
                            in.remaining()));
  }
  std::uint64_t code_bytes = count / 4 + (count % 4 != 0 ? 1 : 0);
  // The smallest encoding of `count` integers must fit what the blob can hold.
  if (count > lz4_capacity(compressed_size) * 4)
    fail(start, fmt::format("{} count {} exceeds what {} compressed bytes hold", what, count, compressed_size));
  std::uint64_t most = static_cast<std::uint64_t>(width) * (count + 1) + code_bytes;
  std::uint64_t capacity = std::min(most, lz4_capacity(compressed_size));
  std::string encoded = read_lz4(in, compressed_size, std::min(capacity, kMaxDecompressed), false, what);
  ByteReader data = ByteReader::decoded(encoded, in.part(), start.offset);
  std::int64_t common = width == 4 ? data.read<std::int32_t>(what) : data.read<std::int64_t>(what);
  std::string_view codes = data.take(code_bytes, what);
  std::vector<std::int64_t> out;
  out.reserve(count);
  std::uint64_t sum = 0;
  for (std::uint64_t i = 0; i < count; ++i) {
    unsigned code = (static_cast<unsigned char>(codes[i / 4]) >> (2 * (i % 4))) & 3u;
    std::int64_t delta = common;
    if (width == 4) {
      if (code == 1) delta = data.read<std::int8_t>(what);
      if (code == 2) delta = data.read<std::int16_t>(what);
      if (code == 3) delta = data.read<std::int32_t>(what);
      sum = static_cast<std::uint32_t>(sum + static_cast<std::uint64_t>(delta));
      out.push_back(static_cast<std::int32_t>(static_cast<std::uint32_t>(sum)));
    } else {
      if (code == 1) delta = data.read<std::int16_t>(what);
      if (code == 2) delta = data.read<std::int32_t>(what);
      if (code == 3) delta = data.read<std::int64_t>(what);
      sum += static_cast<std::uint64_t>(delta);
      out.push_back(static_cast<std::int64_t>(sum));
    }
  }
  return out;
}

}  // namespace usd::crate
