#pragma once

// Sizes the header of a texture implies, checked against overflow and a data limit.

#include <cstdint>
#include <optional>

#include "ktx/texture.hpp"

namespace ktx::detail {

/// The most image data a texture may hold, so that a hostile header cannot make the
/// reader allocate without bound.
inline constexpr std::uint64_t max_data_size = std::uint64_t(1) << 30;

/// Bytes of every image of `level` (layers × faces × slices), or none past the limit.
std::optional<std::uint64_t> level_data_size(const Texture& texture, std::uint32_t level);
/// Bytes of all levels, or none past the limit.
std::optional<std::uint64_t> total_data_size(const Texture& texture);

}  // namespace ktx::detail
