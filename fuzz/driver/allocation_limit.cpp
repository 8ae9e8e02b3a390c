#include "allocation_limit.hpp"

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "findings.hpp"

namespace tarven_fuzz::driver {

namespace {

std::atomic<std::size_t> limit{0};  // 0: unlimited
std::size_t limited_input_size = 0;

void* checked_allocate(std::size_t size, std::size_t alignment) {
  const std::size_t allowed = limit.load(std::memory_order_relaxed);
  if (allowed != 0 && size > allowed) {
    limit.store(0);
    report_finding("oversized", "allocation of " + std::to_string(size) + " bytes for an input of " +
                                    std::to_string(limited_input_size) + " bytes (limit " + std::to_string(allowed) + ")");
  }
  if (size == 0) size = 1;
  void* memory = alignment <= alignof(std::max_align_t)
                     ? std::malloc(size)
                     : std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
  return memory;
}

void* allocate_or_throw(std::size_t size, std::size_t alignment) {
  void* memory = checked_allocate(size, alignment);
  if (memory == nullptr) throw std::bad_alloc();
  return memory;
}

}  // namespace

void limit_allocations(std::size_t floor, std::size_t factor, std::size_t input_size) {
  limited_input_size = input_size;
  limit.store(floor + factor * input_size);
}

void unlimit_allocations() { limit.store(0); }

}  // namespace tarven_fuzz::driver

// The replaceable allocation functions of the program, all through the check above.
using tarven_fuzz::driver::allocate_or_throw;
using tarven_fuzz::driver::checked_allocate;

void* operator new(std::size_t size) { return allocate_or_throw(size, 0); }
void* operator new[](std::size_t size) { return allocate_or_throw(size, 0); }
void* operator new(std::size_t size, std::align_val_t alignment) {
  return allocate_or_throw(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
  return allocate_or_throw(size, static_cast<std::size_t>(alignment));
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return checked_allocate(size, 0); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return checked_allocate(size, 0); }
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return checked_allocate(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return checked_allocate(size, static_cast<std::size_t>(alignment));
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, std::align_val_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::align_val_t) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete(void* memory, std::align_val_t, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, std::align_val_t, const std::nothrow_t&) noexcept { std::free(memory); }
