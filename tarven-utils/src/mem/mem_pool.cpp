#include "tarven_utils/mem/mem_pool.hpp"

#include "tarven_utils/fault.hpp"

namespace tarven_utils::mem {

namespace {

// Trivially destructible, so it stays readable while the thread's other
// per-thread values are destroyed.
thread_local bool pools_destroyed = false;

// The thread's pools while they live, else null. A trivially constructed
// per-thread pointer: a call after the first reads one per-thread word instead
// of the construction guard and the teardown flag of the pools themselves.
thread_local object::ObjectPoolsCell* live_pools = nullptr;

struct ThreadPools {
  object::ObjectPoolsCell cell;
  ~ThreadPools() {
    live_pools = nullptr;
    pools_destroyed = true;
  }
};

[[gnu::noinline]] object::ObjectPoolsCell& first_use() {
  if (pools_destroyed) fault("MEM_POOL used during or after its thread's teardown");
  thread_local ThreadPools pools;
  live_pools = &pools.cell;
  return pools.cell;
}

}  // namespace

object::ObjectPoolsCell& MEM_POOL() {
  if (object::ObjectPoolsCell* cell = live_pools) return *cell;
  return first_use();
}

}  // namespace tarven_utils::mem
