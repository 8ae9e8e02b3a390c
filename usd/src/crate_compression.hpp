#pragma once

// The two compressions of crate files: LZ4 blocks and the delta coding of integers.

#include <cstdint>
#include <string>
#include <vector>

#include "crate_bytes.hpp"

namespace usd::crate {

/// Most bytes that `compressed_size` bytes of LZ4 can hold (LZ4 reaches at most 1:255).
std::uint64_t lz4_capacity(std::uint64_t compressed_size);

/// Reads `compressed_size` bytes of an LZ4 blob at the cursor and decompresses them; the
/// result may hold at most `capacity` bytes, exactly that many when `exact`.
std::string read_lz4(ByteReader& in, std::uint64_t compressed_size, std::uint64_t capacity, bool exact,
                     std::string_view what);

/// Reads a compressed integer run (uint64 size, then its LZ4 blob) of `count` integers
/// of `width` bytes (4 or 8), each as the signed value of its width.
std::vector<std::int64_t> read_compressed_ints(ByteReader& in, std::uint64_t count, int width, std::string_view what);

}  // namespace usd::crate
