/*
 * Maps a VkFormat number to the texel layout that the reader, the writer and the size calculations
 * share. The switch in describe_format passes its entries through two builders, which derive the
 * texel size from the channel list so that the two cannot disagree.
 */
#include "ktx/format.hpp"

namespace ktx {

namespace {

FormatDescription unorm8(std::vector<Channel> channels, Transfer transfer) {
  // The count is taken before the channel list is moved into the result.
  const auto count = static_cast<std::uint32_t>(channels.size());
  return {count, 1, std::move(channels), false, transfer};
}

FormatDescription sfloat(std::uint32_t component_size, std::vector<Channel> channels) {
  const auto count = static_cast<std::uint32_t>(channels.size());
  // Three channels of 2 bytes give a texel size of 6 and a type size of 2.
  return {count * component_size, component_size, std::move(channels), true, Transfer::Linear};
}

}  // namespace

std::optional<FormatDescription> describe_format(std::uint32_t vk_format) {
  using enum Channel;
  // The non-float entries all have one byte per channel, which data_format_descriptor relies on
  // when it writes 255 as their upper bound.
  switch (vk_format) {
    case 9: return unorm8({Red}, Transfer::Linear);                     // R8_UNORM
    case 15: return unorm8({Red}, Transfer::Srgb);                      // R8_SRGB
    case 16: return unorm8({Red, Green}, Transfer::Linear);             // R8G8_UNORM
    case 22: return unorm8({Red, Green}, Transfer::Srgb);               // R8G8_SRGB
    case 23: return unorm8({Red, Green, Blue}, Transfer::Linear);       // R8G8B8_UNORM
    case 29: return unorm8({Red, Green, Blue}, Transfer::Srgb);         // R8G8B8_SRGB
    case 37: return unorm8({Red, Green, Blue, Alpha}, Transfer::Linear);  // R8G8B8A8_UNORM
    case 43: return unorm8({Red, Green, Blue, Alpha}, Transfer::Srgb);    // R8G8B8A8_SRGB
    // Blue comes first in memory here, so the descriptor's first sample names channel 2 at bit
    // offset 0.
    case 44: return unorm8({Blue, Green, Red, Alpha}, Transfer::Linear);  // B8G8R8A8_UNORM
    case 50: return unorm8({Blue, Green, Red, Alpha}, Transfer::Srgb);    // B8G8R8A8_SRGB
    case 76: return sfloat(2, {Red});                                   // R16_SFLOAT
    case 83: return sfloat(2, {Red, Green});                            // R16G16_SFLOAT
    case 90: return sfloat(2, {Red, Green, Blue});                      // R16G16B16_SFLOAT
    case 97: return sfloat(2, {Red, Green, Blue, Alpha});               // R16G16B16A16_SFLOAT
    case 100: return sfloat(4, {Red});                                  // R32_SFLOAT
    case 103: return sfloat(4, {Red, Green});                           // R32G32_SFLOAT
    case 106: return sfloat(4, {Red, Green, Blue});                     // R32G32B32_SFLOAT
    case 109: return sfloat(4, {Red, Green, Blue, Alpha});              // R32G32B32A32_SFLOAT
    default: return std::nullopt;
  }
}

}  // namespace ktx
