#pragma once

#include "tarven_utils/index_check.hpp"

namespace tarvensim_hl {

using tarven_utils::at_checked;
using tarven_utils::checked_index;

}  // namespace tarvensim_hl
