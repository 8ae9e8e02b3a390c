#pragma once

#include <cstddef>
#include <vector>

#include "ktx/format.hpp"

namespace ktx::detail {

/// The data format descriptor of a format, with its leading dfdTotalSize: one basic block
/// in the Khronos data format layout (vendor Khronos, type 0, version 2), colour
/// model RGBSDA, BT.709 primaries, the format's transfer, straight alpha, a 1×1×1×1 texel
/// block of texel_size bytes in plane 0, and one sample per channel. A float sample is
/// qualified FLOAT|SIGNED with bounds -1.0 and 1.0 (as IEEE bits); an 8-bit one has bounds
/// 0 and 255; the alpha sample of an sRGB format is qualified LINEAR.
std::vector<std::byte> data_format_descriptor(const FormatDescription& format);

}  // namespace ktx::detail
