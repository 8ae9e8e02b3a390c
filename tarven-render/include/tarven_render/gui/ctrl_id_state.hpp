#pragma once

#include <cstdint>

#include "tarven_utils/type_name.hpp"

namespace tarven_render::gui {

/// Client state: the id the next user control gets. Ids count from 0 for the life of
/// the client and are never reused.
struct CtrlIdState {
  std::uint64_t next = 0;
};

}  // namespace tarven_render::gui

TARVEN_TYPE_NAME(tarven_render::gui::CtrlIdState, "tarven_render::gui::CtrlIdState");
