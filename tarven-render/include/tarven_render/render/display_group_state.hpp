#pragma once

#include <cstdint>

#include "tarven_utils/type_name.hpp"

namespace tarven_render::render {

/// Client state: the geometry groups the service shows, bit g for group g; groups 0,
/// 1 and 2 at start.
struct DisplayGroupState {
  std::uint32_t mask = 7;
};

}  // namespace tarven_render::render

TARVEN_TYPE_NAME(tarven_render::render::DisplayGroupState, "tarven_render::render::DisplayGroupState");
