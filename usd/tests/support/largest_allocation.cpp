#include "largest_allocation.hpp"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<bool> probing{false};
std::atomic<std::size_t> largest{0};
std::atomic<std::size_t> total{0};

void* allocate(std::size_t size) {
  if (probing.load(std::memory_order_relaxed)) {
    total.fetch_add(size, std::memory_order_relaxed);
    if (size > largest.load(std::memory_order_relaxed)) largest.store(size, std::memory_order_relaxed);
  }
  void* memory = std::malloc(size == 0 ? 1 : size);
  if (memory == nullptr) throw std::bad_alloc();
  return memory;
}

}  // namespace

namespace usd::testing {

void start_allocation_probe() {
  largest.store(0);
  total.store(0);
  probing.store(true);
}

std::size_t stop_allocation_probe() {
  probing.store(false);
  return largest.load();
}

std::size_t probed_allocation_bytes() { return total.load(); }

}  // namespace usd::testing

// The unaligned forms, which the library's nothrow forms call too; the aligned forms keep
// their own definitions.
void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
