#pragma once

// Mutations of PNG files that keep their framing whole, so that the decoder gets past
// its chunk and zlib checks to the image header, the palette and the scanline filters:
// the image data is mutated inflated and deflated again, and every chunk's CRC is
// recomputed. Bytes that are not a PNG go to the generic edits.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <random>
#include <vector>

namespace tarven_fuzz::png {

using Bytes = std::vector<std::uint8_t>;

/// The generic byte edits: a mutant of its argument, at most the given size.
using GenericMutate = std::function<Bytes(const Bytes&, std::size_t max_size)>;

/// A mutant of `input` of at most `max_size` bytes: a whole PNG when `input` is one,
/// with its header fields, palette, chunk list or image data changed; else
/// `generic(input)`.
Bytes mutate(const Bytes& input, std::size_t max_size, std::mt19937& random, const GenericMutate& generic);

/// The chunks of a PNG as (type, data), or none when `bytes` is not a whole PNG.
std::optional<std::vector<std::pair<std::string, Bytes>>> chunks_of(const Bytes& bytes);

}  // namespace tarven_fuzz::png
