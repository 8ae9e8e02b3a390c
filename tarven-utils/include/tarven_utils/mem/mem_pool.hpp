#pragma once

#include "tarven_utils/mem/object/object_pools.hpp"

namespace tarven_utils::mem {

/// The calling thread's object pools: created empty on the thread's first use and
/// destroyed, with every idle object, when the thread ends. Reaching them while
/// the thread is tearing them down faults.
object::ObjectPoolsCell& MEM_POOL();

}  // namespace tarven_utils::mem
