/*
 * Maps a texture format to the text shown in capture errors, through one switch with a fixed
 * string per format. The strings are literals, so the returned pointer stays valid for the whole
 * run and must not be freed.
 */
#include "texture_format_name.hpp"

namespace tarven_render::capture {

const char* texture_format_name(app_framework::render::TextureFormat format) {
  using F = app_framework::render::TextureFormat;
  // There is no default label, so a compiler that warns about unhandled enumerators can point to a
  // newly added format.
  switch (format) {
    case F::R8Unorm:
      return "R8Unorm";
    case F::Rg8Unorm:
      return "Rg8Unorm";
    case F::Rgba8Unorm:
      return "Rgba8Unorm";
    case F::Rgba8UnormSrgb:
      return "Rgba8UnormSrgb";
    case F::Bgra8Unorm:
      return "Bgra8Unorm";
    case F::Bgra8UnormSrgb:
      return "Bgra8UnormSrgb";
    case F::R16Float:
      return "R16Float";
    case F::Rg16Float:
      return "Rg16Float";
    case F::Rgba16Float:
      return "Rgba16Float";
    case F::Rgba16Unorm:
      return "Rgba16Unorm";
    case F::R32Float:
      return "R32Float";
    case F::Rg32Float:
      return "Rg32Float";
    case F::Rgba32Float:
      return "Rgba32Float";
    case F::R32Uint:
      return "R32Uint";
    case F::R8Uint:
      return "R8Uint";
    case F::R16Uint:
      return "R16Uint";
    case F::Rgba32Uint:
      return "Rgba32Uint";
    case F::Rg11b10Ufloat:
      return "Rg11b10Ufloat";
    case F::Depth16Unorm:
      return "Depth16Unorm";
    case F::Depth32Float:
      return "Depth32Float";
    case F::Bc3RgbaUnorm:
      return "Bc3RgbaUnorm";
    case F::Bc3RgbaUnormSrgb:
      return "Bc3RgbaUnormSrgb";
  }
  // Reached for values without a case, so callers get a printable string and never null.
  return "unknown format";
}

}  // namespace tarven_render::capture
