#pragma once

// The red channel of a PNG image decoded row by row, so that memory holds the samples once
// plus one row of the image.

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace tarvensim::loader::hfield {

/// Samples in [0, 1], row-major from the image's bottom row up (row 0 is the bottom row).
struct RedChannel {
  std::vector<float> samples;
  std::uint64_t nrow = 0;
  std::uint64_t ncol = 0;
};

/// The red channel (the grey level of a grey image, the palette entry's red of a palette
/// image) of any PNG image, interlaced or not, as v / 65535 with 8-bit values v arriving
/// as v · 257; alpha and gamma are ignored. Fails with the decoder's reason.
std::expected<RedChannel, std::string> decode_png_red_channel(std::string_view bytes);

}  // namespace tarvensim::loader::hfield
