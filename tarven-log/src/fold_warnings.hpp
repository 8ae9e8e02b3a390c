#pragma once

#include "tarven_log/event.hpp"

namespace tarven_log::fold {

/// Keeps `event` for the fold when it is a warning and a scope is open; false otherwise.
bool hold(const Event& event);

}  // namespace tarven_log::fold
