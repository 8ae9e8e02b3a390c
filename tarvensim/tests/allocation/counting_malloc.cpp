/*
 * Replaces the allocation functions of the process with versions that raise a shared atomic
 * counter while counting is on, then pass the request to glibc. Blocks still come from glibc's
 * allocator, so its own free can release them.
 */
#include "counting_malloc.hpp"

#include <atomic>
#include <cerrno>
#include <cstdlib>

// glibc's own allocator entry points, which the replacements below forward to.
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* pointer, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
}

namespace {

std::atomic<bool> counting{false};
std::atomic<std::size_t> allocations{0};

// Runs inside malloc, so it must not allocate: while counting is on that would recurse.
void count() {
  if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

namespace counting_malloc {

void start() {
  // Zeroed before counting is switched on, so that no counted allocation is wiped out.
  allocations.store(0);
  counting.store(true);
}

std::size_t stop() {
  counting.store(false);
  return allocations.load();
}

}  // namespace counting_malloc

extern "C" {

void* malloc(std::size_t size) {
  count();
  return __libc_malloc(size);
}

void* calloc(std::size_t count_of, std::size_t size) {
  count();
  return __libc_calloc(count_of, size);
}

void* realloc(void* pointer, std::size_t size) {
  // Counts as one allocation even if the block can grow in place.
  count();
  return __libc_realloc(pointer, size);
}

void* memalign(std::size_t alignment, std::size_t size) {
  count();
  return __libc_memalign(alignment, size);
}

void* aligned_alloc(std::size_t alignment, std::size_t size) {
  count();
  return __libc_memalign(alignment, size);
}

int posix_memalign(void** out, std::size_t alignment, std::size_t size) {
  count();
  void* pointer = __libc_memalign(alignment, size);
  // Failure is reported by the return value, with `*out` left untouched.
  if (pointer == nullptr) return ENOMEM;
  *out = pointer;
  return 0;
}

}  // extern "C"
