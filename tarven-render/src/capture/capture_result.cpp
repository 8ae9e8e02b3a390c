/*
 * Gives the channel count of a pixel layout; a value outside the listed layouts counts as four.
 */
#include "tarven_render/capture/capture_result.hpp"

namespace tarven_render::capture {

std::size_t channels(PixelLayout layout) {
  switch (layout) {
    case PixelLayout::Luma8:
      return 1;
    case PixelLayout::LumaA8:
      return 2;
    case PixelLayout::Rgba8:
      return 4;
  }
  return 4;
}

}  // namespace tarven_render::capture
