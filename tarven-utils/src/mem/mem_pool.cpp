#include "tarven_utils/mem/mem_pool.hpp"

#include "tarven_utils/fault.hpp"

namespace tarven_utils::mem {

namespace {

// Trivially destructible, so it stays readable while the thread's other
// per-thread values are destroyed.
thread_local bool pools_destroyed = false;

struct ThreadPools {
  object::ObjectPoolsCell cell;
  ~ThreadPools() { pools_destroyed = true; }
};

}  // namespace

object::ObjectPoolsCell& MEM_POOL() {
  if (pools_destroyed) fault("MEM_POOL used during or after its thread's teardown");
  thread_local ThreadPools pools;
  return pools.cell;
}

}  // namespace tarven_utils::mem
